/*
 * Captures what a window has painted in its client area: a BitBlt into a 32-bit top-down DIB
 * section, whose pixels are copied into a Quadro and written out by EscrevePng.
 */
#include "png_shot.h"

#include <cstdint>
#include <cstring>

#include "platform/win32/wide.h"
#include "ui_win32/support/png.h"

namespace kurno::kurnomail::win32test {

bool SaveWindowPng(HWND window, const std::wstring& path) {
  RECT r;
  if (!GetClientRect(window, &r)) return false;
  const int w = r.right - r.left, h = r.bottom - r.top;
  // An empty or minimized client area has nothing to capture, so it fails before any GDI object is
  // made.
  if (w <= 0 || h <= 0) return false;

  HDC screen = GetDC(window);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // top-down rows
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(mem, dib);
  // What the window has painted. Its frame and caption are left out: under
  // Xvfb no window manager draws them.
  const bool copied = BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY) != 0;
  // Makes sure the BitBlt has finished writing the DIB's bits before they are read below.
  GdiFlush();
  SelectObject(mem, old);

  kurno::testing::Quadro q;
  if (copied && bits) {
    q.w = w;
    q.h = h;
    q.px.resize(static_cast<size_t>(w) * h);
    // Four bytes per pixel fill the DIB exactly: a 200 by 100 area copies 80000 bytes.
    std::memcpy(q.px.data(), bits, q.px.size() * sizeof(uint32_t));
  }
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(window, screen);
  if (q.px.empty()) return false;
  return kurno::testing::EscrevePng(kurno::win32::Narrow(path), q);
}

}  // namespace kurno::kurnomail::win32test
