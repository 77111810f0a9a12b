/*
 * Supplies the console UI and the lazy wrapper that CreateUiService returns. The first call
 * through UiSobDemanda uses KURNEX_UI and the display variables to pick either ConsoleUi or the Qt
 * plugin, and every later call is forwarded to that choice. ConsoleUi writes each text to standard
 * error as "label: text" and treats every dialog as cancelled.
 */
#include "platform/ui.h"

#include <cstdio>
#include <cstdlib>

#include "platform/codepage.h"
#include "platform/ui_plugin.h"

namespace kurno {
namespace {

void ParaStderr(std::string_view rotulo, std::string_view texto) {
  // Flushed at once, so the line is on standard error before the run goes on.
  std::string linha = std::string(rotulo) + ": " + codepage::SanitizeUtf8(texto) + "\n";
  std::fwrite(linha.data(), 1, linha.size(), stderr);
  std::fflush(stderr);
}

// Indexed by TTipoMensagem's value; the last entry also serves any value past the end.
constexpr std::string_view kRotulos[] = {"Atenção", "Erro", "Informação", "Confirmação",
                                         "Mensagem"};

// Chooses the implementation the first time something is shown, so a run
// that shows nothing never loads the toolkit.
class UiSobDemanda : public IUiService {
 public:
  void ErrorBox(const std::string& text) override { Real().ErrorBox(text); }
  void InfoBox(const std::string& text) override { Real().InfoBox(text); }
  void PlainBox(const std::string& text) override { Real().PlainBox(text); }
  int Mensagem(const std::string& texto, TTipoMensagem tipo, TMsgBotoes botoes,
               int ajuda) override {
    return Real().Mensagem(texto, tipo, botoes, ajuda);
  }
  bool BrowseFolder(PedidoPasta& p, std::string& folder) override {
    return Real().BrowseFolder(p, folder);
  }
  bool OpenFile(PedidoArquivo& p) override { return Real().OpenFile(p); }
  bool SaveFile(PedidoArquivo& p) override { return Real().SaveFile(p); }

 private:
  IUiService& Real() {
    // Chosen once; real_ keeps that choice for the rest of the run, console or plugin.
    if (!real_) real_ = Escolhe();
    return *real_;
  }

  static std::unique_ptr<IUiService> Escolhe() {
    const char* valor = std::getenv("KURNEX_UI");
    const std::string escolha = valor ? valor : "";
    if (escolha == "console") return std::make_unique<ConsoleUi>();
    // Any other value, empty included, is checked here; an empty reason means the plugin may be
    // tried.
    std::string porque = PorQueSemJanelas(escolha);
    if (porque.empty()) {
      auto ui = CarregaUiPlugin(CaminhoUiPlugin());
      if (ui) return std::move(*ui);
      // A plugin that fails to load falls back to the console, just like a missing display, with
      // the loader's message as the reason.
      porque = ui.error().message;
    }
    ParaStderr("kurnex", "interface gráfica indisponível, usando o console: " + porque);
    return std::make_unique<ConsoleUi>();
  }

  std::unique_ptr<IUiService> real_;
};

}  // namespace

void ConsoleUi::ErrorBox(const std::string& text) {
  ParaStderr("Erro", text);
}
void ConsoleUi::InfoBox(const std::string& text) {
  ParaStderr("Informação", text);
}
void ConsoleUi::PlainBox(const std::string& text) {
  ParaStderr("Mensagem", text);
}

int ConsoleUi::Mensagem(const std::string& texto, TTipoMensagem tipo, TMsgBotoes botoes, int) {
  // Nobody can answer: the window's Esc answer, or "closed" when Esc would
  // not close it.
  const int resposta = ResultadoEsc(BotoesQueFecham(botoes)).value_or(resultado_modal::kCancelar);
  const auto i = static_cast<size_t>(tipo);
  ParaStderr(i < std::size(kRotulos) ? kRotulos[i] : kRotulos[4], texto);
  return resposta;
}

bool ConsoleUi::BrowseFolder(PedidoPasta&, std::string&) {
  // Nobody can pick on the console: each dialog returns false, counted as cancelled, and leaves
  // the request as it was.
  return false;
}
bool ConsoleUi::OpenFile(PedidoArquivo&) {
  return false;
}
bool ConsoleUi::SaveFile(PedidoArquivo&) {
  return false;
}

std::unique_ptr<IUiService> CreateUiService() {
  return std::make_unique<UiSobDemanda>();
}

}  // namespace kurno
