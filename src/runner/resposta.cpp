/*
 * Writes the direct-mode answer file, making sure its folder exists first.
 */
#include "runner/resposta.h"

#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/textfile.h"

namespace kurno {

void GravaResposta(bool sim) {
  const std::string pasta = paths::TempDir();
  // A folder that cannot be created ends the run as an input-output error.
  if (!fs::ForceDirectories(pasta)) {
    throw KurnoError("EInOutError", "Unable to create directory \"" + pasta + "\"");
  }
  textfile::WriteAnsi(paths::Join(pasta, "FUNCOES.txt"), sim ? "S\r\n" : "N\r\n");
}

}  // namespace kurno
