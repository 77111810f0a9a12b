/*
 * Defines the command table, one row per TTipoRotina kind after trNulo. A row gives the word, its
 * kind, how many fields an instruction line must hold, whether the result text starts as "False",
 * and the instruction-file and direct-mode handlers. TabelaValida runs on kTabela at compile time,
 * so a row out of kind order, a badly formed or repeated word, or a direct handler on a row
 * without direct mode stops the build. ComandoDe finds a kind's row by position, and
 * Contexto::Campo raises the list-index error for a field past the end of the line.
 */
#include "runner/comandos.h"

#include "platform/errors.h"
#include "runner/comandos/arquivos.h"
#include "runner/comandos/programas.h"
#include "runner/comandos/dialogos.h"
#include "runner/comandos/edoc.h"
#include "runner/comandos/inscricao.h"
#include "runner/comandos/listagens.h"
#include "runner/comandos/versao.h"

namespace kurno {

using enum TTipoRotina;
namespace c = comandos;

// To add a command: write its handlers in the family's file under
// comandos/ and name them in its row. The checks below keep the table in
// the order of the kinds and the direct-mode column in step with the handlers.
//
// word, kind, fields read, result text, direct mode, instruction, direct
constexpr TabelaComandos kTabela = {{
    {"EXE", trPrograma, 1, false, true, c::EXE, c::EXEDireto},
    {"EXEF", trArquivo, 1, false, false, c::EXEF, nullptr},
    {"CLOSE", trFecha, 1, false, false, c::CLOSE, nullptr},
    {"CMD", trComando, 0, false, true, c::CMD, c::CMDDireto},
    {"REN", trRenomeia, 2, false, true, c::REN, c::RENDireto},
    {"DIR", trDir, 1, false, true, c::DIR, c::DIRDireto},
    {"DIRF", trDirF, 2, false, true, c::DIRF, c::DIRFDireto},
    {"DIRD", trDirD, 3, false, true, c::DIRD, c::DIRDDireto},
    {"DELF", trDelF, 2, false, true, c::DELF, c::DELFDireto},
    {"DELT", trDelTree, 1, false, true, c::DELT, c::DELTDireto},
    {"COP", trCopia, 2, false, true, c::COP, c::COPDireto},
    {"VIE", trValida_IE, 2, false, true, c::VIE, c::VIEDireto},
    {"FEX", trFExist, 1, false, true, c::FEX, c::FEXDireto},
    {"IMP", trImprime, 0, false, false, c::CMD, nullptr},
    {"COPM", trCopiaM, 2, false, false, c::COPM, nullptr},
    {"COPS", trCopiaS, 2, false, false, c::COPS, nullptr},
    {"OPND", trOpenDir, 2, true, true, c::OPND, c::OPNDDireto},
    {"OPNF", trOpenFile, 1, true, false, c::OPNF, nullptr},
    {"SAVF", trSaveFile, 1, true, false, c::SAVF, nullptr},
    {"INIM", trIniM, 1, true, false, c::INIM, nullptr},
    {"INID", trIniD, 2, true, false, c::INID, nullptr},
    {"STATM", trStatM, 3, true, false, c::STATM, nullptr},
    {"VERS", trVers, 2, false, false, c::VERS, nullptr},
    {"QUIT", trFecha2, 1, false, false, c::QUIT, nullptr},
    {"EXEM", trProgramaM, 1, false, false, c::EXEM, nullptr},
    {"FUSO", trFuso, 0, true, false, c::FUSO, nullptr},
    {"FEXNFE", trFExistEDOC, 1, false, false, c::FEXNFE, nullptr},
    {"TESTE", trTeste, 1, false, false, c::TESTE, nullptr},
    {"EDOCS", trEDOCS, 3, false, false, c::EDOCS, nullptr},
    {"EDOCC", trEDOCC, 3, false, false, c::EDOCC, nullptr},
}};

namespace {

// Three to six ASCII capitals: "FEXNFE" passes, while "Exe" fails on its lower-case letters and
// "EX" fails on length.
constexpr bool PalavraValida(std::string_view p) {
  if (p.size() < 3 || p.size() > 6) return false;
  for (char ch : p) {
    if (ch < 'A' || ch > 'Z') return false;
  }
  return true;
}

constexpr bool TabelaValida(const TabelaComandos& t) {
  for (size_t i = 0; i < t.size(); ++i) {
    const Comando& r = t[i];
    // Kinds start at 1 because trNulo is 0, so row i must hold kind i + 1; ComandoDe depends on
    // this to index without searching.
    if (static_cast<size_t>(r.tipo) != i + 1) return false;
    if (!PalavraValida(r.palavra)) return false;
    // Refuses a direct handler on a row whose word runs nothing in direct mode.
    if (!r.modoDireto && r.direta != nullptr) return false;
    // Each word is compared with every row before it, so a repeated word fails the build wherever
    // it appears.
    for (size_t j = 0; j < i; ++j) {
      if (t[j].palavra == r.palavra) return false;
    }
  }
  return true;
}

static_assert(TabelaValida(kTabela),
              "command table: one row per kind in kind order, upper-case words of 3 to 6 "
              "letters, each once, direct handlers only where direct mode runs");

}  // namespace

// Copies the compile-time table into the object that other files reach through the extern
// declaration in the header.
const TabelaComandos kComandos = kTabela;

const Comando* ComandoDe(const TabelaComandos& tabela, TTipoRotina tipo) {
  const auto i = static_cast<size_t>(tipo);
  // For example trPrograma, kind 1, gives row 0 (EXE); tipo must be a declared kind, and kind 0
  // gives nullptr.
  return i == 0 ? nullptr : &tabela[i - 1];
}

const std::string& Contexto::Campo(size_t i) const {
  // ErroIndiceLista always throws, so the line below runs only for an index in range.
  if (i >= campos.size()) ErroIndiceLista(i);
  return campos[i];
}

void ErroIndiceLista(size_t i) {
  // For example, index 3 gives the message "List index out of bounds (3)".
  throw KurnoError("EStringListError", "List index out of bounds (" + std::to_string(i) + ")");
}

}  // namespace kurno
