#include "runner/dm.h"

#include "platform/paths.h"
#include "platform/textfile.h"

namespace kurno {

void TDM::TrataResultado(const std::string& aCaminhoRetorno, bool Resultado,
                         const std::string& strResultado) const {
  std::string linha = !strResultado.empty() ? strResultado : (Resultado ? "True" : "False");
  linha += "\r\n";
  textfile::WriteAnsi(paths::ChangeFileExt(aCaminhoRetorno, ".ret"), linha);
}

}  // namespace kurno
