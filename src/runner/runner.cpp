#include "platform/errors.h"
#include "platform/textfile.h"
#include "runner/comandos.h"
#include "runner/kurnex.h"

namespace kurno {

std::vector<std::string> SeparaCampos(std::string_view linha) {
  std::vector<std::string> campos;
  size_t inicio = 0;
  for (;;) {
    size_t barra = linha.find('|', inicio);
    if (barra == std::string_view::npos) {
      campos.emplace_back(linha.substr(inicio));
      break;
    }
    campos.emplace_back(linha.substr(inicio, barra - inicio));
    inicio = barra + 1;
  }
  if (campos.back().empty()) campos.pop_back();
  return campos;
}

[[noreturn]] static void ErroSemAcao(TTipoRotina tipo) {
  throw KurnoError("ENotSupported", "O comando \"" + std::string(VocabuloDe(tipo)->palavra) +
                                        "\" não está disponível nesta versão do Kurnex");
}

void ExecutaInstrucoes(Kurnex& k, const std::string& caminho) {
  bool imprime = false;
  bool resultado = false;
  std::string texto;
  try {
    const std::vector<std::string> linhas = textfile::ReadLines(caminho);
    for (size_t n = 0; n < linhas.size(); ++n) {
      k.ListaCampos = SeparaCampos(linhas[n]);
      texto.clear();
      if (k.ListaCampos.empty()) ErroIndiceLista(0);
      k.rotina = std::make_unique<TRotina>(k.ListaCampos[0]);
      const TTipoRotina tipo = k.rotina->Rotina();
      if (tipo != TTipoRotina::trNulo) {
        if (k.ListaCampos.size() <= VocabuloDe(tipo)->camposLidos) {
          ErroIndiceLista(k.ListaCampos.size());
        }
        if (tipo == TTipoRotina::trImprime) imprime = true;
        auto handler = k.acoes(tipo).instrucao;
        if (!handler) ErroSemAcao(tipo);
        Contexto ctx{*k.dm, k.ListaCampos, k.args, texto};
        resultado = handler(ctx);
      }
      if (!resultado && !imprime && n + 1 == linhas.size()) {
        TDM::TrataResultado(caminho, resultado, texto);
        break;
      }
      k.rotina.reset();
    }
  } catch (...) {
    if (resultado && !imprime) TDM::TrataResultado(caminho, resultado, texto);
    throw;
  }
  if (resultado && !imprime) TDM::TrataResultado(caminho, resultado, texto);
}

void ExecutaModoDireto(Kurnex& k) {
  k.rotina = std::make_unique<TRotina>(Trim(k.Param(1)));
  const TTipoRotina tipo = k.rotina->Rotina();
  const Vocabulo* v = VocabuloDe(tipo);
  if (v && v->modoDireto) {
    auto handler = k.acoes(tipo).direto;
    if (!handler) ErroSemAcao(tipo);
    std::string texto;
    const std::vector<std::string> semCampos;
    Contexto ctx{*k.dm, semCampos, k.args, texto};
    handler(ctx);
  }
  k.rotina.reset();
  k.ListaCampos.clear();
}

}  // namespace kurno
