#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/ui_plugin.h"

namespace kurno {

std::string CaminhoUiPlugin() {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string pasta = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
  const size_t barra = pasta.rfind('/');
  pasta = barra == std::string::npos ? std::string(".") : pasta.substr(0, barra);
  return pasta + "/libkurno_qtui.so";
}

std::string PorQueSemJanelas(const std::string& escolha) {
  if (escolha != "qt" && !escolha.empty()) {
    return "KURNEX_UI=\"" + escolha + "\" não é \"console\" nem \"qt\"";
  }
  const auto vazio = [](const char* nome) {
    const char* v = std::getenv(nome);
    return !v || !*v;
  };
  if (escolha.empty() && vazio("DISPLAY") && vazio("WAYLAND_DISPLAY")) {
    // Qt's offscreen platform is no display: nobody could answer a window
    // there, and the run would wait for ever. Only KURNEX_UI=qt asks for it.
    return "não há tela (DISPLAY e WAYLAND_DISPLAY vazios)";
  }
  return {};
}

Result<KurnoUiAbre> AbreFabricaUi(const std::string& caminho) {
  // RTLD_LOCAL: Qt's symbols stay out of the program's namespace. The
  // library is never closed: Qt does not expect to be unloaded.
  void* lib = dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* e = dlerror();
    return MakeError(ErrorKind::kNotFound, e ? e : caminho);
  }
  void* f = dlsym(lib, KURNO_UI_FACTORY);
  if (!f) {
    return MakeError(ErrorKind::kUnsupported, caminho + ": sem a função " KURNO_UI_FACTORY);
  }
  return reinterpret_cast<KurnoUiAbre>(f);
}

}  // namespace kurno
