#pragma once
#include <windows.h>

#include <string>

// A picture of a window's client area as it has painted it, saved as a PNG
// file: for looking at, never compared.
namespace kurno::kurnomail::win32test {

// False when the window could not be captured or the file not written.
bool SaveWindowPng(HWND window, const std::wstring& path);

}  // namespace kurno::kurnomail::win32test
