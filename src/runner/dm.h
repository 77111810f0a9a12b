#pragma once
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/ui.h"

namespace kurno {

// The service module: one per run, created before the mode is chosen. It
// owns the run's user interface and clock, and the operations that hand
// back a result text.
class TDM {
 public:
  TDM(IUiService& ui, IClock& clock) : ui_(ui), clock_(clock) {}

  IUiService& Ui() { return ui_; }
  IClock& Clock() { return clock_; }

  // Writes the result file for `aCaminhoRetorno` (its extension replaced by
  // ".ret"): `strResultado` when not empty, else "True" or "False", then
  // CR LF, in the ANSI code page. Errors escape.
  void TrataResultado(const std::string& aCaminhoRetorno, bool Resultado,
                      const std::string& strResultado) const;

  // Waits `milisegundos` (0: returns at once) while window messages keep
  // flowing. The tick difference is taken modulo 2^32, so a wrap of the
  // counter does no harm. Between passes it sleeps in slices of at most
  // 10 ms rather than spinning: a till machine has other work for its core.
  void Espera(uint32_t milisegundos);

 private:
  IUiService& ui_;
  IClock& clock_;
};

}  // namespace kurno
