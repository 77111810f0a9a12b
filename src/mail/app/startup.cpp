/*
 * Splits the host's argument list into the option flags and four positional parameters. It derives
 * the configuration file path from those parameters and answers the mode-word questions about
 * parameter 2. Mode words are plain case-sensitive substring tests against the kModeWords table,
 * taken in table order.
 */
#include "mail/app/startup.h"

namespace kurno::kurnomail {
namespace {

// The path with the extension of its last element (from its last "." on)
// replaced by `ext`, or `ext` appended; "\" and "/" both end an element.
std::string ChangeFileExtension(std::string_view path, std::string_view ext) {
  // If the last of these characters is a separator, or none is found, the last element has no
  // extension.
  const size_t cut = path.find_last_of(".\\/");
  // Example: "X:\Sis\MAILCOB" becomes "X:\Sis\MAILCOB.ini", and "a.b\c" becomes "a.b\c.ini";
  // "c.txt" becomes "c.ini".
  if (cut == std::string_view::npos || path[cut] != '.')
    return std::string(path) + std::string(ext);
  return std::string(path.substr(0, cut)) + std::string(ext);
}

}  // namespace

std::string ConfigFilePath(const TStartupParams& params) {
  if (!params.modePath.empty()) return ChangeFileExtension(params.modePath, ".ini");
  // Only the first character of parameter 1 counts; with none, 'X' is used.
  const char drive = params.drive.empty() ? 'X' : params.drive[0];
  // Example: drive "D" gives "D:\Sistemas\Cadastro\KurnoMail.ini".
  return ChangeFileExtension(std::string(1, drive) + std::string(kDefaultConfigBase), ".ini");
}

// Any argument that is not one of the four options, even one starting with "--", counts as
// positional. A repeated option has the same effect as a single one.
TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  TCommandLine line;
  std::vector<const std::string*> positional;
  for (const auto& a : args) {
    if (a == "--send") {
      line.send = true;
    } else if (a == "--oauth2-login") {
      line.oauth2Login = true;
    } else if (a == "--oauth2-store-token") {
      line.oauth2StoreToken = true;
    } else if (a == "--help") {
      line.help = true;
    } else {
      positional.push_back(&a);
    }
  }
  std::string* fields[] = {&line.params.drive, &line.params.modePath, &line.params.recipient,
                           &line.params.document};
  // Positional arguments beyond the fourth are dropped; missing ones leave their fields empty.
  for (size_t i = 0; i < positional.size() && i < std::size(fields); ++i)
    *fields[i] = *positional[i];
  return line;
}

std::string_view UsageText() {
  return "Uso: kurnomail [--send] UNIDADE MODO_E_CONFIGURACAO DESTINATARIO DOCUMENTO_OU_LISTA\n"
         "     kurnomail --oauth2-login UNIDADE MODO_E_CONFIGURACAO\n"
         "     kurnomail --oauth2-store-token UNIDADE MODO_E_CONFIGURACAO < token\n"
         "\n"
         "  UNIDADE                letra da unidade de trabalho (por exemplo X)\n"
         "  MODO_E_CONFIGURACAO    caminho base da configuração; contém a palavra do modo:\n"
         "                         MAILCOB (lote), MAILBWIN, MAILPED, MAILBALC ou MAILTRO\n"
         "  DESTINATARIO           endereço de e-mail (ignorado em MAILCOB)\n"
         "  DOCUMENTO_OU_LISTA     PDF do documento sem \".pdf\", ou a lista do lote (MAILCOB)\n"
         "\n"
         "  --send   envia sem janela, como um clique em \"Enviar Email\"; o log vai para a\n"
         "           saída padrao; código de saída 0 quando todos os e-mails foram enviados,\n"
         "           1 quando algum falhou\n"
         "  --oauth2-login\n"
         "           primeira entrada OAuth 2.0 da caixa de e-mail (Auth=oauth2 com\n"
         "           OAuth2Grant=refresh_token na configuração que UNIDADE e\n"
         "           MODO_E_CONFIGURACAO indicam; os demais parâmetros são ignorados):\n"
         "           mostra o endereço e o código para entrar, espera a entrada e grava o\n"
         "           token de atualização em OAuth2TokenFile (um caminho relativo fica ao\n"
         "           lado do arquivo de configuração); código de saída 0 ou 1\n"
         "  --oauth2-store-token\n"
         "           grava em OAuth2TokenFile um token de atualização obtido de outra\n"
         "           forma, lido da entrada padrão (uma linha); código de saída 0 ou 1\n"
         "  --help   mostra este texto\n"
         "\n"
         "No Linux a unidade D: é a pasta da variável de ambiente KURNO_DRIVE_D.\n";
}

// Every mode word found adds its suffix, so several can be joined. A path containing none gives an
// empty string.
std::string CaptionSuffixes(std::string_view modePath) {
  std::string out;
  for (const auto& m : kModeWords) {
    if (modePath.find(m.word) != std::string_view::npos) out += m.captionSuffix;
  }
  return out;
}

bool IsBatchMode(std::string_view modePath) {
  return modePath.find(kBatchModeWord) != std::string_view::npos;
}

// MAILCOB is not a document mode, so a path containing only that word gives false.
bool IsDocumentMode(std::string_view modePath) {
  for (const auto& m : kModeWords) {
    if (m.document && modePath.find(m.word) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace kurno::kurnomail
