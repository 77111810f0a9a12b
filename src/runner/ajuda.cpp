/*
 * Builds the text printed for a help or version request in place of running an instruction file.
 * TextoDeAjuda accepts one argument that is one of the help or version words and that names no
 * existing file; it answers with the version line or the usage text. The usage text takes each
 * command word from kComandos and its field description from kUsos at the same index, then appends
 * the environment-variable text, so both arrays must change together and in kind order.
 */
#include "runner/ajuda.h"

#include "platform/ambiente.h"
#include "platform/fs.h"
#include "runner/comandos.h"

namespace kurno {
namespace {

// What each word takes, for the usage text: instruction fields, then the
// direct-mode arguments where the word runs there.
struct Uso {
  std::string_view palavra;
  std::string_view campos;
};
// Uso reads the printed word from kComandos, so a row's position, not its palavra, decides which
// command it describes.
constexpr Uso kUsos[] = {
    {"EXE", "programa|parâmetros..."},
    {"EXEF", "documento"},
    {"CLOSE", "título da janela"},
    {"CMD", "linha de comando..."},
    {"REN", "nome atual|nome novo"},
    {"DIR", "pasta do Dir.InI"},
    {"DIRF", "pasta do Dir.InI|máscaras"},
    {"DIRD", "pasta do Dir.InI|máscaras|ordem"},
    {"DELF", "pasta|máscaras"},
    {"DELT", "arquivo, pasta ou máscara"},
    {"COP", "origem|destino"},
    {"VIE", "inscrição estadual|UF"},
    {"FEX", "arquivo"},
    {"IMP", "linha de comando..."},
    {"COPM", "origem|destino"},
    {"COPS", "origem|destino"},
    {"OPND", "pasta inicial|mensagem"},
    {"OPNF", "pasta inicial|extensões..."},
    {"SAVF", "pasta inicial|extensões..."},
    {"INIM", "INI do gerenciador"},
    {"INID", "INI do documento|INI do CNPJ"},
    {"STATM", "instrução|pasta de destino|pasta de retorno"},
    {"VERS", "pasta do Version.InI|programa"},
    {"QUIT", "título da janela"},
    {"EXEM", "programa|parâmetros..."},
    {"FUSO", ""},
    {"FEXNFE", "arquivo"},
    {"TESTE", "qualquer"},
    {"EDOCS", "pasta de trabalho|pasta do gerenciador|arquivo"},
    {"EDOCC", "pasta de trabalho|pasta do gerenciador|arquivo"},
};
// Kind 0 (trNulo) has no command, so there is one usage row for each of the other kinds, as in
// TabelaComandos.
static_assert(std::size(kUsos) == kTiposRotina - 1);

std::string Uso() {
  std::string t =
      "Uso:\n"
      "  kurnex ARQUIVO-DE-INSTRUCOES   executa as linhas PALAVRA|campo|campo do arquivo e\n"
      "                                 grava o resultado da última em ARQUIVO.ret\n"
      "  kurnex PALAVRA argumentos...   executa um comando (modo direto; * abaixo)\n"
      "  kurnex --help | --version\n\n"
      "Comandos:\n";
  for (size_t i = 0; i < std::size(kUsos); ++i) {
    const Comando& c = kComandos[i];
    std::string linha = "  " + std::string(c.palavra);
    // Pads to ten columns so the marks and field texts line up; words have at most six letters
    // (PalavraValida), so two blanks plus the word never get cut.
    linha.resize(10, ' ');
    // "*" marks the words that run an action in direct mode.
    linha += c.modoDireto ? "* " : "  ";
    linha += kUsos[i].campos;
    t += linha + "\n";
  }
  t +=
      "\nVariáveis de ambiente:\n";
  t += TextoVariaveisAmbiente();
  return t;
}

}  // namespace

std::optional<std::string> TextoDeAjuda(const std::vector<std::string>& args) {
  if (args.size() != 2) return std::nullopt;
  const std::string& a = args[1];
  const bool ajuda = a == "--help" || a == "-h" || a == "/?";
  // Any other single argument, or one of these words when a file of that name exists, gives
  // nullopt so the caller goes on to run it.
  if ((!ajuda && a != "--version") || fs::FileExists(a)) return std::nullopt;
  if (!ajuda) return std::string("kurnex ") + KURNO_VERSION + "\n";
  return Uso();
}

}  // namespace kurno
