#include "runner/comandos/dialogos.h"

#include <array>
#include <vector>

#include "platform/ascii.h"
#include "platform/fs.h"
#include "platform/paths.h"

namespace kurno {

using enum TBotoesMensagem;
using enum TTipoMensagem;

void TMensagens::MSG_Atencao(IUiService& ui, const std::string& Texto_Mensagem) {
  MSG_DLG(ui, Texto_Mensagem, MsAtencao, {BtOk}, 0);
}
void TMensagens::MSG_Erro(IUiService& ui, const std::string& Texto_Mensagem) {
  MSG_DLG(ui, Texto_Mensagem, MsErro, {BtOk}, 0);
}
void TMensagens::MSG_Informacao(IUiService& ui, const std::string& Texto_Mensagem) {
  MSG_DLG(ui, Texto_Mensagem, MsInformacao, {BtOk}, 0);
}
bool TMensagens::MSG_Confirma(IUiService& ui) {
  return MSG_Conf_Geral(ui, "Confirma ?", 0);
}
bool TMensagens::MSG_Conf_Geral(IUiService& ui, const std::string& Texto_Mensagem, int Ajuda) {
  return MSG_DLG(ui, Texto_Mensagem, MsConfirmacao, {BtSim, BtNao}, Ajuda) == resultado_modal::kSim;
}
int TMensagens::MSG_DLG(IUiService& ui, const std::string& Texto_Mensagem,
                        TTipoMensagem Tipo_Mensagem, TMsgBotoes Botoes, int Ajuda) {
  return ui.Mensagem(Texto_Mensagem, Tipo_Mensagem, Botoes, Ajuda);
}

bool TShBrowse::Execute() {
  PedidoPasta p;
  p.caption = Caption;
  p.userMessage = UserMessage;
  p.initFolder = initFolder_;
  p.left = Left;
  p.top = Top;
  if (FolderCheck) {
    p.folderCheck = [this](const std::string& f) { return FolderCheck(*this, f); };
  }
  std::string escolhida;
  const bool ok = ui_.BrowseFolder(p, escolhida);
  Left = p.left;
  Top = p.top;
  if (!ok) return false;
  folder_ = std::string(ascii::Trim(escolhida));
  return true;
}

namespace comandos {
namespace {

struct Extensao {
  std::string_view palavra;
  std::string_view descricao;
  std::string_view padrao;
};

// The row number is the kind; unknown words take row 0.
constexpr std::array<Extensao, 9> kExtensoes = {{
    {"ALL", "Todos", "*.*"},
    {"CSV", "Texto Dados", "*.csv"},
    {"XLS", "MS Excel Dados", "*.xls"},
    {"DBF", "DBase Dados", "*.dbf"},
    {"XML", "Internet Dados", "*.xml"},
    {"RTF", "MS Word Relatório", "*.rtf"},
    {"PDF", "Adobe Reader Relatório", "*.pdf"},
    {"TXT", "Arquivo Texto", "*.txt"},
    {"RET", "Arquivo de Retorno", "*.ret"},
}};

// Cut at ";" only: blanks belong to the words, and empty words stay, so a
// filter's position always finds its word again.
std::vector<std::string> Palavras(std::string_view extensoes) {
  std::vector<std::string> r;
  if (extensoes.empty()) return r;
  size_t inicio = 0;
  for (;;) {
    const size_t p = extensoes.find(';', inicio);
    r.emplace_back(extensoes.substr(inicio, p - inicio));
    if (p == std::string_view::npos) break;
    inicio = p + 1;
  }
  return r;
}

// A word that would carry the name into another folder, or that no file
// name can hold, is no extension: the name is kept as the user confirmed it.
bool ExtensaoUsavel(std::string_view palavra) {
  for (char c : palavra) {
    if (static_cast<unsigned char>(c) < 0x20 ||
        std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

std::string TextoSubstitui(const std::string& nome) {
  return "O arquivo " + nome + " já existe." + "\r\n" + "Deseja substituir o arquivo existente ?";
}

}  // namespace

int TipoExtensao(std::string_view palavra) {
  const std::string p = ascii::Upper(ascii::Trim(palavra));
  for (size_t i = 0; i < kExtensoes.size(); ++i) {
    if (kExtensoes[i].palavra == p) return static_cast<int>(i);
  }
  return 0;
}

std::string MontaFiltro(std::string_view Extensoes) {
  if (Extensoes.empty()) return "Todos (*.*)|*.*";
  std::string f;
  for (const std::string& palavra : Palavras(Extensoes)) {
    const int tipo = TipoExtensao(palavra);
    if (tipo == 0 && ascii::Upper(palavra) != "ALL") {
      const std::string ext = ascii::Lower(palavra);
      f += "Arquivo do Tipo (*." + ext + ")|*." + ext + "|";
    } else {
      const Extensao& e = kExtensoes[static_cast<size_t>(tipo)];
      f += std::string(e.descricao) + " (" + std::string(e.padrao) + ")|" + std::string(e.padrao) +
           "|";
    }
  }
  f.pop_back();
  return f;
}

Resultado OpenDir(IUiService& ui, const std::string& Diretorio, const std::string& Mensagem) {
  TShBrowse b(ui);
  b.Caption = "Selecione a Pasta";
  b.UserMessage = Mensagem;
  b.SetInitFolder(Diretorio);
  if (!b.Execute()) return {false, "False"};
  // An item without a file-system path gives an empty text: the result
  // file then says "True".
  return {true, b.Folder()};
}

Resultado ARQ_OPNF(IUiService& ui, const std::string& InitialDir, const std::string& Extensoes) {
  PedidoArquivo d{MontaFiltro(Extensoes), 1, InitialDir, {}};
  if (!ui.OpenFile(d)) return {false, "False"};
  return {true, d.fileName};
}

Resultado ARQ_SAVF(IUiService& ui, const std::string& InitialDir, const std::string& Extensoes) {
  const std::vector<std::string> palavras = Palavras(Extensoes);
  // The dialog reopens on the filter and name chosen last.
  PedidoArquivo d{MontaFiltro(Extensoes), 1, InitialDir, {}};
  for (;;) {
    if (!ui.SaveFile(d)) return {false, "False"};
    std::string nome = d.fileName;
    // With no extension word for the chosen filter (no extension fields at
    // all) the confirmed name stands as it is.
    const size_t i = static_cast<size_t>(d.filterIndex - 1);
    if (d.filterIndex >= 1 && i < palavras.size() && ExtensaoUsavel(palavras[i])) {
      nome = paths::ChangeFileExt(d.fileName, "." + ascii::Lower(palavras[i]));
    }
    if (!fs::FileExists(nome)) return {true, nome};
    if (TMensagens::MSG_Conf_Geral(ui, TextoSubstitui(nome), 0)) return {true, nome};
  }
}

std::string JuntaExtensoes(const Contexto& ctx) {
  std::string e;
  for (size_t i = 2; i < ctx.campos.size(); ++i) e += ctx.campos[i] + ";";
  if (!e.empty()) e.pop_back();
  return e;
}

Resultado OPND(const Contexto& ctx) {
  return OpenDir(ctx.Ui(), ctx.Campo(1), ctx.Campo(2));
}

void OPNDDireto(const Contexto& ctx) {
  // OpenDir2: the folder trimmed, the message as given; the result file is
  // named after the folder argument as it came.
  const Resultado r = OpenDir(ctx.Ui(), std::string(ascii::Trim(ctx.Param(2))), ctx.Param(3));
  ctx.dm.TrataResultado(ctx.Param(2), r.ok, r.texto);
}

Resultado OPNF(const Contexto& ctx) {
  return ARQ_OPNF(ctx.Ui(), ctx.Campo(1), JuntaExtensoes(ctx));
}

Resultado SAVF(const Contexto& ctx) {
  return ARQ_SAVF(ctx.Ui(), ctx.Campo(1), JuntaExtensoes(ctx));
}

}  // namespace comandos
}  // namespace kurno
