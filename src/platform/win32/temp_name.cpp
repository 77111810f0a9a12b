// rand_s is declared only with this defined before the C library's headers.
#define _CRT_RAND_S
#include "platform/win32/temp_name.h"

#include <cstdio>
#include <cstdlib>

namespace kurno::win32 {

std::wstring RandomSuffix() {
  unsigned int a = 0;
  unsigned int b = 0;
  rand_s(&a);
  rand_s(&b);
  wchar_t buf[16];
  std::swprintf(buf, 16, L"%08x%04x", a, b & 0xFFFF);
  return buf;
}

}  // namespace kurno::win32
