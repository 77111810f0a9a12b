#include "runner/comandos.h"

#include <array>

#include "platform/errors.h"
#include "runner/commands/files.h"
#include "runner/commands/versions.h"

namespace kurno {
namespace {

using enum TTipoRotina;

struct Linha {
  TTipoRotina tipo;
  Acoes acoes;
};

// Each command family adds its handlers here.
constexpr Linha kLinhas[] = {
    {trFExist, {comandos::FEX, comandos::FEXDireto}},
    {trValida_IE, {comandos::VIE, comandos::VIEDireto}},
    {trVers, {comandos::VERS, nullptr}},
};

constexpr std::array<Acoes, kTiposRotina> MontaTabela() {
  std::array<Acoes, kTiposRotina> t{};
  for (const auto& l : kLinhas) t[static_cast<size_t>(l.tipo)] = l.acoes;
  return t;
}

constexpr std::array<Acoes, kTiposRotina> kAcoes = MontaTabela();

}  // namespace

const Acoes& AcoesDe(TTipoRotina tipo) { return kAcoes[static_cast<size_t>(tipo)]; }

const std::string& Contexto::Campo(size_t i) const {
  if (i >= campos.size()) ErroIndiceLista(i);
  return campos[i];
}

void ErroIndiceLista(size_t i) {
  throw KurnoError("EStringListError", "List index out of bounds (" + std::to_string(i) + ")");
}

}  // namespace kurno
