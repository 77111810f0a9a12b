#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace kurno::validador {

// One range of the GS1 company prefix allocation list.
struct FaixaGS1 {
  uint16_t de;
  uint16_t ate;
  bool usoEspecial;  // restricted circulation, coupons, ISSN/ISBN and the like
  std::string_view nome;
};

// The 127 ranges, in the order the list keeps them.
std::span<const FaixaGS1> FaixasGS1();

}  // namespace kurno::validador
