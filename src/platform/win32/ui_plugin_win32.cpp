#include <windows.h>

#include <string>

#include "platform/ui_plugin.h"
#include "platform/win32/wide.h"

namespace kurno {

std::string CaminhoUiPlugin() {
  std::wstring exe(MAX_PATH, L'\0');
  DWORD n;
  while ((n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()))) ==
             exe.size() &&
         exe.size() < 32768) {
    exe.resize(exe.size() * 2);
  }
  exe.resize(n);
  const size_t barra = exe.find_last_of(L"\\/");
  std::wstring pasta = barra == std::wstring::npos ? std::wstring(L".") : exe.substr(0, barra);
  return win32::Narrow(pasta) + "\\kurno_winui.dll";
}

std::string PorQueSemJanelas(const std::string& escolha) {
  // A desktop is always there: the windows are the default. Qt is not
  // built for Windows, so asking for it is a mistake worth a line.
  if (escolha == "qt") return "KURNEX_UI=\"qt\" não existe no Windows (só \"console\")";
  if (!escolha.empty()) return "KURNEX_UI=\"" + escolha + "\" não é \"console\"";
  return {};
}

Result<KurnoUiAbre> AbreFabricaUi(const std::string& caminho) {
  Result<std::wstring> wide = win32::WidePath(caminho);
  if (!wide) return wide.error();
  // The full path, never a search: a library planted in the current folder
  // or on PATH must not be loaded in its place. Never unloaded: the toolkit
  // does not expect it.
  HMODULE lib = LoadLibraryExW(wide->c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!lib) {
    const Error e = win32::LastError();
    return MakeError(ErrorKind::kNotFound, caminho + ": " + e.message);
  }
  FARPROC f = GetProcAddress(lib, KURNO_UI_FACTORY);
  if (!f) {
    return MakeError(ErrorKind::kUnsupported, caminho + ": sem a função " KURNO_UI_FACTORY);
  }
  return reinterpret_cast<KurnoUiAbre>(reinterpret_cast<void*>(f));
}

}  // namespace kurno
