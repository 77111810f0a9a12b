#include "runner/comandos/versao.h"

#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/pe_version.h"

namespace kurno::comandos {
namespace {

const char kNaoExecutou[] = "Não foi possível executar o programa\r\nArquivo não encontrado \r\n";

}  // namespace

Resultado VERS(const Contexto& ctx) {
  const std::string& pasta = ctx.Campo(1);
  const std::string& programa = ctx.Campo(2);
  IUiService& ui = ctx.Ui();
  if (pasta.empty()) {
    ui.ErrorBox("Erro no programa \"GetVersionEXE\"\rFalta paramentro na função GetVersionEXE");
    return false;
  }
  const std::string ini = paths::Join(pasta, "Version.InI");
  if (!fs::FileExists(ini)) {
    ui.ErrorBox(kNaoExecutou + ini);
    return false;
  }
  if (!fs::FileExists(programa)) {
    ui.ErrorBox(kNaoExecutou + programa);
    return false;
  }
  // A file that is no PE program, or one without a version resource, has no
  // version to store: nothing is written.
  const auto versao = pe::ReadFileVersionOfFile(programa);
  if (!versao) {
    ui.ErrorBox(
        "Não foi possível ler a versão do programa\r\nArquivo sem informação de versão \r\n" +
        programa);
    return false;
  }
  // A write that fails shows nothing, but is not reported as a success
  // either: the host would go on with a stale version.
  return ini::WriteString(ini, "APP", "Versao_exe", versao->Text()).ok();
}

}  // namespace kurno::comandos
