#pragma once
#include <string>
#include <string_view>

// ASCII text helpers shared by the document rules.
namespace kurno::validador {

inline bool EhDigito(char c) {
  return c >= '0' && c <= '9';
}
inline bool EhLetraMaiuscula(char c) {
  return c >= 'A' && c <= 'Z';
}

// Keeps "0" to "9".
std::string SomenteNumeros(std::string_view s);
// Keeps "A" to "Z", "a" to "z" and "0" to "9".
std::string SomenteAlfaNumericos(std::string_view s);
// True when the text is not empty and every character is a digit.
bool EhNumero(std::string_view s);
// Lengths, padding and masks count characters, not bytes: the text is UTF-8,
// and a "ç" cut in half would be an invalid text. A byte that starts no valid
// UTF-8 sequence counts as one character.
size_t TamanhoCaractere(std::string_view s, size_t i);
size_t ContaCaracteres(std::string_view s);

// Shorter than n characters: `c` repeated in front (behind) up to n
// characters; otherwise the first n characters.
std::string CompletarEsquerda(std::string_view s, size_t n, char c);
std::string CompletarDireita(std::string_view s, size_t n, char c);

// Pads `s` in place on the left with "0" up to n characters; a longer text is
// left as it is (cutting it would turn a number with an extra digit into
// another, possibly valid, number).
void PreencheZerosEsquerda(std::string& s, size_t n);

// Fills `mascara` from the right with the characters of `valor`: every "*"
// takes the next character from the end of the value, or "0" once the value
// is used up; other mask characters are copied; what the mask cannot hold is
// dropped from the front of the value.
std::string AplicaMascara(std::string_view mascara, std::string_view valor);

}  // namespace kurno::validador
