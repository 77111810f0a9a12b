/*
 * Formats a state registration for display. "ISENTO" comes back unchanged. Otherwise the UF is
 * upper-cased and the first mask row of that unit whose condition holds is chosen, judged on the
 * raw text and its character count. The text's letters and digits are then laid into that mask by
 * AplicaMascara. A unit with no row, or whose conditions all fail, gets one '*' per character, so
 * the text is shown without separators.
 */
#include <cstdint>

#include "platform/ascii.h"
#include "validador/regras.h"
#include "validador/texto.h"

// How a state registration is shown: the unit's mask, filled from the right.
namespace kurno::validador {
namespace {

// maisDe and exatamente compare the character count with `n`. comecaComP ignores `n`.
enum class Cond : uint8_t { sempre, maisDe, exatamente, comecaComP };

struct MascaraIE {
  std::string_view uf;
  Cond cond;
  uint8_t n;
  std::string_view mascara;
};

// Within a unit the first row whose condition holds gives the mask.
constexpr MascaraIE kMascaras[] = {
    {"AC", Cond::sempre, 0, "**.***.***/***-**"},
    {"AL", Cond::sempre, 0, "*********"},
    {"AP", Cond::sempre, 0, "*********"},
    {"ES", Cond::sempre, 0, "*********"},
    {"MA", Cond::sempre, 0, "*********"},
    {"PI", Cond::sempre, 0, "*********"},
    {"AM", Cond::sempre, 0, "**.***.***-*"},
    {"GO", Cond::sempre, 0, "**.***.***-*"},
    {"MS", Cond::sempre, 0, "**.***.***-*"},
    {"SE", Cond::sempre, 0, "**.***.***-*"},
    {"BA", Cond::sempre, 0, "*******-**"},
    {"CE", Cond::sempre, 0, "********-*"},
    {"PB", Cond::sempre, 0, "********-*"},
    {"RR", Cond::sempre, 0, "********-*"},
    {"DF", Cond::sempre, 0, "***********-**"},
    {"MT", Cond::sempre, 0, "**********-*"},
    {"MG", Cond::sempre, 0, "***.***.***/****"},
    {"PA", Cond::sempre, 0, "**-******-*"},
    {"PR", Cond::sempre, 0, "***.*****-**"},
    {"PE", Cond::maisDe, 9, "**.*.***.*******-*"},
    {"PE", Cond::sempre, 0, "*******-**"},
    {"RJ", Cond::sempre, 0, "**.***.**-*"},
    {"RN", Cond::maisDe, 9, "**.*.***.***-*"},
    {"RN", Cond::sempre, 0, "**.***.***-*"},
    {"RS", Cond::sempre, 0, "***/*******"},
    {"RO", Cond::maisDe, 13, "*************-*"},
    {"RO", Cond::sempre, 0, "***.*****-*"},
    {"SC", Cond::sempre, 0, "***.***.***"},
    {"SP", Cond::comecaComP, 0, "*-********.*/***"},
    {"SP", Cond::sempre, 0, "***.***.***.***"},
    {"TO", Cond::exatamente, 11, "**.**.******-*"},
    {"TO", Cond::sempre, 0, "**.***.***-*"},
};

// `caracteres`: the length of the text in characters.
bool Vale(const MascaraIE& m, std::string_view d, size_t caracteres) {
  switch (m.cond) {
    case Cond::sempre:
      return true;
    case Cond::maisDe:
      return caracteres > m.n;
    case Cond::exatamente:
      return caracteres == m.n;
    case Cond::comecaComP:
      // Looks at the raw text, so a leading blank before the "P" makes this row not apply.
      return caracteres > 1 && d[0] == 'P';
  }
  // Reached only for a value outside the four enumerators.
  return false;
}

}  // namespace

std::string FormataInscEst(std::string_view docto, std::string_view uf) {
  // The comparison trims the text, but a match returns it as given, blanks included.
  if (ascii::Trim(docto) == "ISENTO") return std::string(docto);
  const std::string u = ascii::Upper(uf);
  const size_t caracteres = ContaCaracteres(docto);
  // Fallback mask for an unknown unit or a text no row's condition takes.
  std::string mascara(caracteres, '*');
  for (const MascaraIE& m : kMascaras) {
    // Row order matters: for PE, 14 characters meet maisDe 9 and get "**.*.***.*******-*", while 9
    // characters fall through to "*******-**".
    if (m.uf == u && Vale(m, docto, caracteres)) {
      mascara.assign(m.mascara);
      break;
    }
  }
  return AplicaMascara(mascara, SomenteAlfaNumericos(docto));
}

}  // namespace kurno::validador
