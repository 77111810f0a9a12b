// Validar and Formatar over every kind, with every switch, on arbitrary text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "validador/validador.h"

using namespace kurno::validador;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // Byte 0: the kind (one value past the enumeration too); byte 1: the
  // switches; byte 2: how much of the rest is the unit; then the document.
  const auto tipo = static_cast<TValTipoDocto>(data[0] % (kTiposDocto + 1));
  const uint8_t chaves = data[1];
  std::string_view resto(reinterpret_cast<const char*>(data + 3), size - 3);
  const size_t nUf = std::min<size_t>(data[2] % 4, resto.size());
  TValidador v;
  v.SetTipoDocto(tipo);
  v.SetComplemento(resto.substr(0, nUf));
  v.SetAjustarTamanho(chaves & 1);
  v.SetExibeDigitoCorreto(chaves & 2);
  v.SetPermiteVazio(chaves & 4);
  v.SetRaiseExcept(chaves & 8);
  if (chaves & 16) v.SetIgnorarChar("§ .");
  v.SetDocumento(resto.substr(nUf));
  try {
    const bool ok = v.Validar();
    if (ok != v.MsgErro().empty()) __builtin_trap();
  } catch (const EValidador&) {
  }
  (void)v.Formatar();
  return 0;
}
