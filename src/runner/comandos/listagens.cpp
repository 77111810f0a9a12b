/*
 * Runs the listing commands DIR, DIRF and DIRD and the delete command DELF. Each comes in an
 * instruction form, which reads fields and returns a result, and a direct form, which reads
 * arguments and drops the result. A listing command finds "Dir.InI" in the given folder and reads
 * its section's Path_Destino and Path_Origem. The listagem functions then build the lines, and
 * Grava writes them to the destination. Missing arguments or a missing "Dir.InI" show a box and
 * return false before anything is written. After that, every error waits until GaranteListagem has
 * run, and is then either shown in a box or rethrown, depending on command and mode.
 */
#include "runner/comandos/listagens.h"

#include <exception>
#include <optional>

#include "platform/errors.h"
#include "platform/folder_search.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/mask_list.h"
#include "platform/textfile.h"
#include "runner/comandos/listagens_linhas.h"

namespace kurno::comandos {
namespace {

namespace l = listagem;

// The texts the host's users know; "\r" and "\n" as the boxes show them.
const char kDirSemPasta[] =
    "Erro no programa \"Executa_Programa\"\rFalta paramentro na função Lista_Diretorio";
// The box appends the missing INI's full path right after this text's closing CR LF.
const char kDirSemIni[] = "Não foi possível executar o programa\r\nArquivo não encontradoErro\r\n";
const char kDirErro[] =
    "Erro no programa \"Lista diretório\"\r\nFalta paramentro na função Lista_Diretorio\r\n";
const char kSemPastaIni[] = "Erro no programa \"Executa_Programa\"\rFalta diretório do Arquivo INI";
const char kSemMascaras[] = "Erro no programa \"Executa_Programa\"\rFalta Extensão dos arquivos";
const char kSemOrdem[] = "Erro no programa \"Executa_Programa\"\rFalta tipo de ordenação";
const char kSemIni[] =
    "Erro no programa \"Executa_Programa\"\rDiretorios diferentes entre o Delphi e o Paradox";
const char kSemPasta[] = "Erro no programa \"Executa_Programa\"\rFalta diretório!";

const char kDirIni[] = "Dir.InI";

// kInstrucao is used by the field-reading forms, whose result goes back to the host. kDireto is
// used by the argument-reading forms; there, ListaDiretorio and ListaComDatas rethrow errors
// instead of showing them.
enum class Modo { kInstrucao, kDireto };

// "Dir.InI" by its exact name, else by a name that differs only in letter
// case (hosts write "DIR.INI" too).
std::optional<std::string> LocalizaDirIni(const std::string& caminho) {
  // The exact name is tried first, so the case-insensitive search only runs when it is missing;
  // whatever that search finds is checked again with FileExists.
  if (fs::FileExists(caminho)) return caminho;
  auto achado = folder::FindFileNoCase(caminho);
  if (achado && fs::FileExists(*achado)) return *achado;
  return std::nullopt;
}

std::string LeChave(const std::string& ini, const char* secao, const char* chave) {
  // A key that is absent yields the empty default. Only a failed read of the file throws, as
  // EIniFileException.
  return ValueOrThrow(ini::ReadString(ini, secao, chave, ""), "EIniFileException");
}

void Grava(const std::string& destino, const std::vector<std::string>& linhas) {
  // Reserves each line's length plus two for CR LF. For example, lines "A" and "BC" need 3 + 4 = 7
  // bytes. Every line, the last one included, ends in CR LF, and an empty vector writes an empty
  // file.
  size_t total = 0;
  for (const std::string& l : linhas) total += l.size() + 2;
  std::string texto;
  texto.reserve(total);
  for (const std::string& l : linhas) {
    texto += l;
    texto += "\r\n";
  }
  textfile::WriteAnsi(destino, texto);
}

// The last step of every listing once "Dir.InI" was opened: a listing file
// exists at the destination afterwards, the one just written, the old one,
// or the lines collected so far.
void GaranteListagem(const std::string& destino, const std::vector<std::string>& linhas) {
  // An existing file is left untouched, so this only creates a file when the listing stopped
  // before Grava or skipped it.
  if (!fs::FileExists(destino)) Grava(destino, linhas);
}

// The origin folder of a section, with a separator at its end; nothing when
// it names no folder (an empty value names none).
std::optional<std::string> Origem(const std::string& ini, const char* secao) {
  const std::string origem = LeChave(ini, secao, "Path_Origem");
  // An empty or nonexistent path gives nullopt, which the callers turn into a false result.
  if (!fs::DirectoryExists(origem)) return std::nullopt;
  return l::ComSeparador(origem);
}

bool ListaDiretorio(const Contexto& ctx, const std::string& pasta, Modo modo) {
  IUiService& ui = ctx.Ui();
  if (pasta.empty()) {
    ui.ErrorBox(kDirSemPasta);
    return false;
  }
  const std::string caminhoIni = pasta + kDirIni;
  // Because LocalizaDirIni may fall back to the case-insensitive search, this name can differ from
  // caminhoIni in letter case.
  const auto ini = LocalizaDirIni(caminhoIni);
  if (!ini) {
    ui.ErrorBox(kDirSemIni + caminhoIni);
    return false;
  }
  bool ok = true;
  std::string destino;
  std::vector<std::string> linhas;
  // Holds a direct-mode exception so that GaranteListagem still runs before it leaves the
  // function.
  std::exception_ptr erro;
  try {
    destino = LeChave(*ini, "EXECDIR", "Path_Destino");
    if (const auto origem = Origem(*ini, "EXECDIR")) {
      linhas = l::LinhasSemPonto(*origem);
      Grava(destino, linhas);
    } else {
      ok = false;
    }
  } catch (const std::exception& e) {
    ok = false;
    // Direct mode keeps the exception for later. Instruction mode shows kDirErro followed by the
    // exception text, then returns false.
    if (modo == Modo::kDireto) {
      erro = std::current_exception();
    } else {
      ui.ErrorBox(kDirErro + std::string(e.what()));
    }
  }
  GaranteListagem(destino, linhas);
  if (erro) std::rethrow_exception(erro);
  return ok;
}

bool ListaPorMascaras(const Contexto& ctx, const std::string& pasta, const std::string& mascaras) {
  IUiService& ui = ctx.Ui();
  // The folder is checked before the masks, so when both are empty only kSemPastaIni is shown.
  const char* falta = pasta.empty() ? kSemPastaIni : mascaras.empty() ? kSemMascaras : nullptr;
  if (falta) {
    ui.ErrorBox(falta);
    return false;
  }
  const auto ini = LocalizaDirIni(pasta + kDirIni);
  if (!ini) {
    ui.ErrorBox(kSemIni);
    return false;
  }
  bool ok = true;
  std::string destino;
  std::vector<std::string> linhas;
  std::exception_ptr erro;
  // Errors are not caught here: they end the run, after the last step.
  try {
    destino = LeChave(*ini, "EXECDIRF", "Path_Destino");
    if (const auto origem = Origem(*ini, "EXECDIRF")) {
      const std::vector<std::string> lista = masks::SplitMasks(mascaras);
      // When SplitMasks returns no masks, nothing is written here, and GaranteListagem creates an
      // empty file only if none exists.
      if (!lista.empty()) {
        linhas = l::LinhasPorMascaras(*origem, lista);
        Grava(destino, linhas);
      }
    } else {
      ok = false;
    }
  } catch (...) {
    // Every exception is kept and rethrown after GaranteListagem, in both modes, including
    // exceptions not derived from std::exception.
    erro = std::current_exception();
  }
  GaranteListagem(destino, linhas);
  if (erro) std::rethrow_exception(erro);
  return ok;
}

bool ListaComDatas(const Contexto& ctx, const std::string& pasta, const std::string& mascaras,
                   const std::string& ordem, Modo modo) {
  IUiService& ui = ctx.Ui();
  // In instruction mode DIRD speaks through plain boxes, also for its errors.
  auto avisa = [&](const std::string& texto) {
    if (modo == Modo::kDireto) {
      ui.ErrorBox(texto);
    } else {
      ui.PlainBox(texto);
    }
  };
  // Checked in the order folder, masks, order: only the first one missing is reported.
  const char* falta = pasta.empty()      ? kSemPastaIni
                      : mascaras.empty() ? kSemMascaras
                      : ordem.empty()    ? kSemOrdem
                                         : nullptr;
  if (falta) {
    avisa(falta);
    return false;
  }
  const auto ini = LocalizaDirIni(pasta + kDirIni);
  if (!ini) {
    avisa(kSemIni);
    return false;
  }
  bool ok = true;
  std::string destino;
  std::vector<std::string> linhas;
  std::exception_ptr erro;
  try {
    destino = LeChave(*ini, "EXECDIRD", "Path_Destino");
    if (const auto origem = Origem(*ini, "EXECDIRD")) {
      // A failed listing must leave an empty file, not yesterday's.
      if (modo == Modo::kInstrucao && fs::FileExists(destino)) {
        // A failed delete throws EInOutError, which the catch below handles. The old file then
        // stays in place, because GaranteListagem leaves an existing file alone.
        ThrowIfError(folder::DeleteFile(destino), "EInOutError");
      }
      const std::vector<std::string> lista = masks::SplitMasks(mascaras);
      if (!lista.empty()) {
        // Only the exact text "D" orders by date; any other non-empty value, "d" included, orders
        // by name.
        linhas = l::LinhasComDatas(*origem, lista, ordem == "D");
        Grava(destino, linhas);
      }
    } else {
      ok = false;
      // In instruction mode, a missing origin folder is reported with an empty plain box.
      if (modo == Modo::kInstrucao) ui.PlainBox("");
    }
  } catch (const std::exception& e) {
    ok = false;
    if (modo == Modo::kDireto) {
      erro = std::current_exception();
    } else {
      ui.PlainBox(e.what());
    }
  }
  GaranteListagem(destino, linhas);
  if (erro) std::rethrow_exception(erro);
  return ok;
}

// No INI is used here: the argument itself is the folder whose matching files are deleted. The
// result is true whenever both arguments are non-empty, even if nothing was deleted.
bool ApagaArquivos(const Contexto& ctx, const std::string& pasta, const std::string& mascaras) {
  IUiService& ui = ctx.Ui();
  if (pasta.empty()) {
    ui.ErrorBox(kSemPasta);
    return false;
  }
  if (mascaras.empty()) {
    ui.ErrorBox(kSemMascaras);
    return false;
  }
  l::ApagaPorMascaras(l::ComSeparador(pasta), masks::SplitMasks(mascaras));
  return true;
}

}  // namespace

// Instruction forms take fields 1 to 3; direct forms take arguments 2 to 4 and ignore the returned
// value.
Resultado DIR(const Contexto& ctx) {
  return ListaDiretorio(ctx, ctx.Campo(1), Modo::kInstrucao);
}
void DIRDireto(const Contexto& ctx) {
  ListaDiretorio(ctx, ctx.Param(2), Modo::kDireto);
}

Resultado DIRF(const Contexto& ctx) {
  return ListaPorMascaras(ctx, ctx.Campo(1), ctx.Campo(2));
}
void DIRFDireto(const Contexto& ctx) {
  ListaPorMascaras(ctx, ctx.Param(2), ctx.Param(3));
}

Resultado DIRD(const Contexto& ctx) {
  return ListaComDatas(ctx, ctx.Campo(1), ctx.Campo(2), ctx.Campo(3), Modo::kInstrucao);
}
void DIRDDireto(const Contexto& ctx) {
  ListaComDatas(ctx, ctx.Param(2), ctx.Param(3), ctx.Param(4), Modo::kDireto);
}

Resultado DELF(const Contexto& ctx) {
  return ApagaArquivos(ctx, ctx.Campo(1), ctx.Campo(2));
}
void DELFDireto(const Contexto& ctx) {
  ApagaArquivos(ctx, ctx.Param(2), ctx.Param(3));
}

}  // namespace kurno::comandos
