// Started by the program-start tests on Windows: writes what it was started
// with to the file named by MOSTRA_ARGS_SAIDA (through a temporary name, so
// the file appears whole): a first line "handles=<0|1>" (whether it was given
// a standard output handle of its starter's), then each argument after the
// program name, as the system splits its command line, in UTF-8, each
// followed by a NUL byte.
// windows.h first: shellapi.h builds on its types.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <string>

namespace {

std::string Utf8(const wchar_t* w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
  return s;
}

}  // namespace

int main() {
  wchar_t saida[MAX_PATH * 2];
  if (!GetEnvironmentVariableW(L"MOSTRA_ARGS_SAIDA", saida, MAX_PATH * 2)) return 2;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return 3;
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  std::string texto = "handles=" +
                      std::to_string(out != nullptr && out != INVALID_HANDLE_VALUE &&
                                     GetFileType(out) == FILE_TYPE_DISK) +
                      "\n";
  for (int i = 1; i < argc; ++i) {
    texto += Utf8(argv[i]);
    texto += '\0';
  }
  LocalFree(argv);
  const std::wstring temp = std::wstring(saida) + L".tmp";
  HANDLE f = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 4;
  DWORD escritos = 0;
  const BOOL ok = WriteFile(f, texto.data(), static_cast<DWORD>(texto.size()), &escritos, nullptr);
  CloseHandle(f);
  if (!ok) return 5;
  return MoveFileExW(temp.c_str(), saida, MOVEFILE_REPLACE_EXISTING) ? 0 : 6;
}
