#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// The state registration layouts: one row per unit (and, for some units, per
// length or first character), applied by one common procedure.
namespace kurno::validador {

// One position of a layout. Bits 0-9 of `aceita` are the digits the position
// takes, bit 10 the letter "P"; an empty token (aceita 0) wants a blank.
struct TokenIE {
  uint16_t aceita = 0;
  uint8_t dv = 0;          // 1: the first check digit (DVX), 2: the second (DVY)
  std::string_view texto;  // as the messages show it: "DVX", "0-9", "0,1,5", "P"
};
inline constexpr uint16_t kAceitaP = 1u << 10;

// Operation letters of one check digit.
enum OpIE : uint8_t {
  opA = 1,  // add the tens of every product to the total
  opB = 2,  // multiply the total by 10
  opC = 4,  // add 5 + 4 x (value for 11) to the total
  opD = 8,  // the digit is the remainder itself (also without D when E is absent)
  opE = 16  // the digit is the modulus minus the remainder
};

struct DigitoIE {
  uint8_t ops = opE;
  uint8_t modulo = 11;
  uint8_t linhaPesos = 1;  // 1..14; 0 means no such digit
};

// When a row applies: 0 means "any".
struct QuandoIE {
  uint8_t tamanho = 0;
  char primeiro = 0;
};

struct LayoutIE {
  std::string_view uf;
  QuandoIE quando;
  uint8_t tamanho = 0;
  // Token 0 describes the last character, token 13 the fourteenth from the end.
  std::array<TokenIE, 14> tokens{};
  DigitoIE dv1;
  DigitoIE dv2{0, 11, 0};
  uint8_t valor10 = 0;
  uint8_t valor11 = 0;
  // Texts of completaDe..completaAte characters are padded on the left with
  // "0" to `tamanho` before anything else (BA, MT).
  uint8_t completaDe = 0;
  uint8_t completaAte = 0;
  // When the second character is one of these, both moduli become 10 (BA).
  std::string_view segundoModulo10;
  // A row for registrations the unit has issued since its classic layout. It
  // only adds texts that are valid: a text it does not accept is judged, and
  // its message given, by the classic row alone.
  bool acrescimo = false;
};

// Registration ranges of a unit that change how its digit is computed; the
// 9-character registration is compared as text.
struct FaixaIE {
  std::string_view uf;
  std::string_view de;
  std::string_view ate;
  int8_t valor10;  // -1: unchanged
  int8_t valor11;  // -1: unchanged
  uint8_t ops;     // 0: unchanged
};

std::span<const LayoutIE> LayoutsIE();
std::span<const FaixaIE> FaixasIE();
// Weight row 1..14, position 1 (the rightmost character) to 14.
const std::array<uint8_t, 14>& PesosIE(int linha);

}  // namespace kurno::validador
