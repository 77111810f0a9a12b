// The library's one exported function: it hands back the table of calls
// that the program's loader wraps as its UI service. Nothing to start: the
// window system is always there on Windows.
#include <cstring>
#include <memory>
#include <string>

#include "platform/ui_plugin_abi.h"
#include "ui/win32/win_ui.h"

namespace kurno::winui {
namespace {

std::unique_ptr<WinUi> gUi;

void PoeErro(char* erro, size_t n, const std::string& texto) {
  if (!erro || n == 0) return;
  const size_t k = std::min(n - 1, texto.size());
  std::memcpy(erro, texto.data(), k);
  erro[k] = '\0';
}

template <typename F>
auto Protegido(F f, decltype(f()) falha) -> decltype(f()) {
  // No exception may leave the library: the program has its own C++ run
  // time and could not catch it.
  try {
    return f();
  } catch (...) {
    return falha;
  }
}

int Pasta(KurnoUiPasta* c, KurnoUiTexto poe, void* destino) {
  return Protegido(
      [&] {
        PedidoPasta p;
        p.caption = c->caption ? c->caption : "";
        p.userMessage = c->userMessage ? c->userMessage : "";
        p.initFolder = c->initFolder ? c->initFolder : "";
        p.left = c->left;
        p.top = c->top;
        if (c->folderCheck) {
          p.folderCheck = [c](const std::string& f) {
            return c->folderCheck(c->folderCheckContexto, f.data(), f.size()) != 0;
          };
        }
        std::string folder;
        const bool ok = gUi->BrowseFolder(p, folder);
        c->left = p.left;
        c->top = p.top;
        if (ok) poe(destino, folder.data(), folder.size());
        return ok ? 1 : 0;
      },
      0);
}

int Arquivo(bool salva, KurnoUiArquivo* c, KurnoUiTexto poe, void* destino) {
  return Protegido(
      [&] {
        PedidoArquivo p{c->filtro ? c->filtro : "", c->filterIndex,
                        c->initialDir ? c->initialDir : "", c->fileName ? c->fileName : ""};
        const bool ok = salva ? gUi->SaveFile(p) : gUi->OpenFile(p);
        if (!ok) return 0;
        c->filterIndex = p.filterIndex;
        poe(destino, p.fileName.data(), p.fileName.size());
        return 1;
      },
      0);
}

void Caixa(int tipo, const char* texto) {
  Protegido(
      [&] {
        const std::string t = texto ? texto : "";
        if (tipo == 0) {
          gUi->ErrorBox(t);
        } else if (tipo == 1) {
          gUi->InfoBox(t);
        } else {
          gUi->PlainBox(t);
        }
        return 0;
      },
      0);
}

int Mensagem(const char* texto, int tipo, uint32_t botoes, int ajuda) {
  return Protegido(
      [&] {
        // The kind crosses as a number: one out of range is shown plainly.
        const int t = tipo >= 0 && tipo <= static_cast<int>(TTipoMensagem::MsSimples)
                          ? tipo
                          : static_cast<int>(TTipoMensagem::MsSimples);
        return gUi->Mensagem(texto ? texto : "", static_cast<TTipoMensagem>(t),
                             TMsgBotoes::DeBits(botoes), ajuda);
      },
      static_cast<int>(resultado_modal::kCancelar));
}

const KurnoUiApi kApi = {
    KURNO_UI_ABI,
    Caixa,
    Mensagem,
    Pasta,
    [](KurnoUiArquivo* c, KurnoUiTexto poe, void* d) { return Arquivo(false, c, poe, d); },
    [](KurnoUiArquivo* c, KurnoUiTexto poe, void* d) { return Arquivo(true, c, poe, d); },
    [] { gUi.reset(); },
};

}  // namespace
}  // namespace kurno::winui

extern "C" __declspec(dllexport) const KurnoUiApi* kurno_ui_abre(uint32_t abi, char* erro,
                                                                 size_t n) {
  using namespace kurno::winui;
  if (abi != KURNO_UI_ABI) {
    PoeErro(erro, n, "a biblioteca fala outra versão da interface (" + std::to_string(abi) + ")");
    return nullptr;
  }
  if (!gUi) gUi = std::make_unique<WinUi>();
  return &kApi;
}
