#include "runner/comandos/edoc.h"

#include <ctime>
#include <exception>
#include <span>

#include "platform/ascii.h"
#include "platform/errors.h"
#include "platform/folder_search.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/localtime.h"
#include "platform/textfile.h"
#include "runner/comandos/edoc_copia.h"

namespace kurno::comandos {
namespace {

constexpr char kSeparador = '/';

// One line of an INI-shaped result text: fixed (no section) or the text
// followed by the value of a key of one of the files.
struct LinhaIni {
  const char* texto;
  int arquivo;  // index into the operation's files
  const char* secao;
  const char* chave;
};

constexpr LinhaIni kLinhasIniM[] = {
    {"[MANAGER]", 0, nullptr, nullptr},
    {"LoteAutomatico=", 0, "MANAGER", "LoteAutomatico"},
    {"Modo=", 0, "MANAGER", "Modo"},
    {"VersaoEsquema=", 0, "MANAGER", "VersaoEsquema"},
    {"[NFE]", 0, nullptr, nullptr},
    {"Ambiente=", 0, "NFE", "Ambiente"},
    {"VersaoManual=", 0, "NFE", "VersaoManual"},
    {"CNPJ=", 0, "NFE", "CNPJ"},
};

// LoteAutomatico comes from the e-document file, everything else from the
// company's file.
constexpr LinhaIni kLinhasIniD[] = {
    {"[MANAGEREDOC]", 0, nullptr, nullptr},
    {"LoteAutomatico=", 0, "MANAGEREDOC", "LoteAutomatico"},
    {"Modo=", 1, "MANAGEREDOC", "Modo"},
    {"VersaoEsquema=", 1, "MANAGEREDOC", "VersaoEsquema"},
    {"[NFE]", 1, nullptr, nullptr},
    {"Ambiente=", 1, "NFE", "Ambiente"},
    {"VersaoManual=", 1, "NFE", "VersaoManual"},
};

// The lines joined by CR LF, without a break after the last. A file that
// cannot be read ends as "False": half a text would reach the host as a
// valid answer with settings missing.
Resultado TextoIni(std::span<const LinhaIni> linhas, std::span<const std::string* const> arquivos) {
  std::string texto;
  for (const LinhaIni& l : linhas) {
    if (!texto.empty()) texto += "\r\n";
    texto += l.texto;
    if (!l.secao) continue;
    auto valor = ini::ReadString(*arquivos[l.arquivo], l.secao, l.chave, "");
    if (!valor) return {false, "False"};
    texto += *valor;
  }
  return {true, texto};
}

std::string NomeDoArquivo(const std::string& caminho) {
  const size_t barra = caminho.rfind(kSeparador);
  return barra == std::string::npos ? caminho : caminho.substr(barra + 1);
}

// Deletes a file when there is one; false when it stays.
bool ApagaSeExiste(const std::string& caminho) {
  if (!fs::FileExists(caminho)) return true;
  return folder::DeleteFile(caminho).ok() || !fs::FileExists(caminho);
}

}  // namespace

Resultado IniM(const std::string& ArqManager) {
  if (!fs::FileExists(ArqManager)) return {false, "False"};
  const std::string* arquivos[] = {&ArqManager};
  return TextoIni(kLinhasIniM, arquivos);
}

Resultado IniD(const std::string& ArqEDoc, const std::string& ArqCNPJ) {
  if (!fs::FileExists(ArqEDoc) || !fs::FileExists(ArqCNPJ)) return {false, "False"};
  const std::string* arquivos[] = {&ArqEDoc, &ArqCNPJ};
  return TextoIni(kLinhasIniD, arquivos);
}

Resultado StatM(const Contexto& ctx, const std::string& ArqInstrucao,
                const std::string& PathDestino, const std::string& PathRetorno) {
  constexpr int kEsperas = 30;
  constexpr uint32_t kPausa = 100;
  if (!fs::FileExists(ArqInstrucao)) return {false, "False"};
  // Without a folder the paths would name the root of the file system.
  const std::string_view retornoSemBrancos = ascii::TrimRight(PathRetorno);
  if (PathDestino.empty() || retornoSemBrancos.empty()) return {false, "False"};

  const std::string nome = NomeDoArquivo(ArqInstrucao);
  const std::string entrada =
      PathDestino.back() == kSeparador ? PathDestino : PathDestino + kSeparador;
  // Trailing blanks go also when the folder already ends with a separator:
  // kept, they would become part of the reply's name.
  std::string pastaRetorno(retornoSemBrancos);
  if (pastaRetorno.back() != kSeparador) pastaRetorno += kSeparador;
  const std::string resposta = pastaRetorno + nome;

  Resultado r(false, "False");
  try {
    (void)folder::DeleteFile(entrada + nome);  // a stale copy; the copy below replaces it anyway
    if (!ApagaSeExiste(resposta)) {
      throw KurnoError("EInOutError",
                       "Não foi possível apagar a resposta anterior \"" + resposta + "\".");
    }
    const Status copia = CopiaArquivo(ArqInstrucao, entrada + nome);
    if (!copia) {
      throw KurnoError("EInOutError", "Não foi possível copiar \"" + ArqInstrucao + "\" para \"" +
                                          entrada + nome + "\". " + copia.error().message);
    }
    // At most 31 looks and 30 pauses; the sleeps hold the run.
    bool chegou = fs::FileExists(resposta);
    for (int espera = 0; !chegou && espera < kEsperas; ++espera) {
      ctx.Clock().Sleep(kPausa);
      chegou = fs::FileExists(resposta);
    }
    if (chegou) {
      std::string texto;
      for (const std::string& linha : ValueOrThrow(textfile::LoadLines(resposta), "EFOpenError")) {
        texto += linha;
        texto += "\r\n";
      }
      r = Resultado(true, std::move(texto));
    }
  } catch (const std::exception& e) {
    ctx.Ui().ErrorBox(e.what());
    r = Resultado(false, "False");
  }
  // The copy in the input folder is the manager's now.
  (void)folder::DeleteFile(ArqInstrucao);
  (void)ApagaSeExiste(resposta);
  return r;
}

Resultado FusoHorario() {
  const bool verao = ToLocalTime(std::time(nullptr)).daylight;
  return {true, verao ? "-02:00" : "-03:00"};
}

Resultado INIM(const Contexto& ctx) {
  return IniM(ctx.Campo(1));
}
Resultado INID(const Contexto& ctx) {
  return IniD(ctx.Campo(1), ctx.Campo(2));
}
Resultado STATM(const Contexto& ctx) {
  return StatM(ctx, ctx.Campo(1), ctx.Campo(2), ctx.Campo(3));
}
Resultado FUSO(const Contexto&) {
  return FusoHorario();
}

}  // namespace kurno::comandos
