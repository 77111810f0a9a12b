/*
 * Writes an instruction run's result file, and waits while window messages keep flowing: each pass
 * lets messages through, then sleeps.
 */
#include "runner/dm.h"

#include <algorithm>

#include "platform/paths.h"
#include "platform/textfile.h"

namespace kurno {

void TDM::TrataResultado(const std::string& aCaminhoRetorno, bool Resultado,
                         const std::string& strResultado) const {
  std::string linha = !strResultado.empty() ? strResultado : (Resultado ? "True" : "False");
  linha += "\r\n";
  textfile::WriteAnsi(paths::ChangeFileExt(aCaminhoRetorno, ".ret"), linha);
}

void TDM::Espera(uint32_t milisegundos) {
  constexpr uint32_t kFatia = 10;
  const uint32_t inicio = clock_.TickCount();
  if (milisegundos == 0) return;
  for (;;) {
    clock_.ProcessMessages();
    const uint32_t passado = clock_.TickCount() - inicio;
    if (passado >= milisegundos) return;
    // The last slice is cut to what remains: for 25 ms with exact ticks the sleeps are 10, 10 and
    // 5.
    clock_.Sleep(std::min(kFatia, milisegundos - passado));
  }
}

}  // namespace kurno
