/*
 * Reads an instruction file line by line, cuts each line into fields and runs the matching
 * handler; an outcome standing across lines decides whether the result file is written. Direct
 * mode runs one handler from the command line.
 */
#include "platform/ascii.h"
#include "platform/errors.h"
#include "platform/textfile.h"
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
  // Only one trailing empty field goes: "EXE|a|" gives two fields, "a||" gives "a" and one empty
  // field.
  if (campos.back().empty()) campos.pop_back();
  return campos;
}

[[noreturn]] static void ErroSemAcao(const Comando& c) {
  throw KurnoError("ENotSupported", "O comando \"" + std::string(c.palavra) +
                                        "\" não está disponível nesta versão do Kurnex");
}

void ExecutaInstrucoes(Kurnex& k, const std::string& caminho) {
  // The standing outcome lives across lines; an IMP line suppresses the
  // result file for the whole run.
  bool imprime = false;
  Resultado resultado(false);
  try {
    const std::vector<std::string> linhas = textfile::ReadLines(caminho);
    for (size_t n = 0; n < linhas.size(); ++n) {
      const std::vector<std::string> ListaCampos = SeparaCampos(linhas[n]);
      resultado.texto.clear();
      if (ListaCampos.empty()) ErroIndiceLista(0);
      const TRotina rotina(ListaCampos[0]);
      if (const Comando* c = ComandoDe(k.comandos, rotina.Rotina())) {
        // The error reports the field count, which is the first index the line lacks.
        if (ListaCampos.size() <= c->camposLidos) ErroIndiceLista(ListaCampos.size());
        if (c->tipo == TTipoRotina::trImprime) imprime = true;
        if (!c->instrucao) ErroSemAcao(*c);
        // The text an error leaves standing: "False" for the operations
        // that hand back a text, nothing for the others.
        if (c->textoResultado) resultado.texto = "False";
        // A handler that throws leaves the previous line's Boolean with this "False" text, which
        // the catch below writes when that Boolean is true.
        resultado = c->instrucao(Contexto{k.dm, ListaCampos, k.args});
      }
      // A false outcome writes the file only on the last line; on an earlier line the run goes on
      // and a later line decides.
      if (!resultado.ok && !imprime && n + 1 == linhas.size()) {
        k.dm.TrataResultado(caminho, resultado.ok, resultado.texto);
        return;
      }
    }
  } catch (...) {
    if (resultado.ok && !imprime) k.dm.TrataResultado(caminho, resultado.ok, resultado.texto);
    throw;
  }
  if (resultado.ok && !imprime) k.dm.TrataResultado(caminho, resultado.ok, resultado.texto);
}

void ExecutaModoDireto(Kurnex& k) {
  const TRotina rotina(ascii::Trim(k.Param(1)));
  const Comando* c = ComandoDe(k.comandos, rotina.Rotina());
  // An unknown word, or a command without direct mode, does nothing.
  if (!c || !c->modoDireto) return;
  if (!c->direta) ErroSemAcao(*c);
  c->direta(Contexto{k.dm, {}, k.args});
}

}  // namespace kurno
