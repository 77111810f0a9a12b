/*
 * Text helpers for the document rules: ASCII filters and digit checks, plus padding, truncation
 * and masking that count UTF-8 characters instead of bytes. TamanhoCaractere is the one step every
 * character-aware routine walks with. That is why ContaCaracteres, the padding functions and
 * AplicaMascara all agree on where each character starts and ends.
 */
#include "validador/texto.h"

#include <vector>

namespace kurno::validador {
namespace {

// Where the first n characters of `s` end (the whole text when it is shorter).
size_t FimDosCaracteres(std::string_view s, size_t n) {
  // Gives a byte offset that never passes s.size(); n of 0 gives 0.
  size_t i = 0;
  for (size_t k = 0; k < n && i < s.size(); ++k) i += TamanhoCaractere(s, i);
  return i;
}

}  // namespace

size_t TamanhoCaractere(std::string_view s, size_t i) {
  // Precondition: i < s.size(). A lead byte from 0xE0 to 0xEF asks for three bytes. If the text
  // ends first, or a following byte is not of the form 10xxxxxx, the lead byte counts as 1 and the
  // bytes after it are measured on their own.
  const auto c = static_cast<unsigned char>(s[i]);
  // Continuation bytes and bytes that start no sequence stand alone.
  const size_t n = c < 0xC2 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF5 ? 4 : 1;
  for (size_t k = 1; k < n; ++k) {
    if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

size_t ContaCaracteres(std::string_view s) {
  size_t n = 0;
  // Empty text gives 0; every step advances at least one byte.
  for (size_t i = 0; i < s.size(); i += TamanhoCaractere(s, i)) ++n;
  return n;
}

std::string SomenteNumeros(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s) {
    // Bytes of multi-byte characters are all 0x80 or above, so they are dropped.
    if (EhDigito(c)) r.push_back(c);
  }
  return r;
}

std::string SomenteAlfaNumericos(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s) {
    if (EhDigito(c) || EhLetraMaiuscula(c) || (c >= 'a' && c <= 'z')) r.push_back(c);
  }
  return r;
}

bool EhNumero(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!EhDigito(c)) return false;
  }
  return true;
}

std::string CompletarEsquerda(std::string_view s, size_t n, char c) {
  const size_t tem = ContaCaracteres(s);
  // Truncation keeps the front and cuts on a character boundary: "123456" with n=5 gives "12345",
  // while "123" with '0' gives "00123".
  if (tem >= n) return std::string(s.substr(0, FimDosCaracteres(s, n)));
  std::string r(n - tem, c);
  r.append(s);
  return r;
}

std::string CompletarDireita(std::string_view s, size_t n, char c) {
  const size_t tem = ContaCaracteres(s);
  if (tem >= n) return std::string(s.substr(0, FimDosCaracteres(s, n)));
  std::string r(s);
  r.append(n - tem, c);
  return r;
}

void PreencheZerosEsquerda(std::string& s, size_t n) {
  const size_t tem = ContaCaracteres(s);
  if (tem < n) s.insert(0, n - tem, '0');
}

std::string AplicaMascara(std::string_view mascara, std::string_view valor) {
  // Where each character of the value starts, so that the mask takes whole
  // characters from the end.
  std::vector<size_t> inicios;
  inicios.reserve(valor.size());
  for (size_t i = 0; i < valor.size(); i += TamanhoCaractere(valor, i)) inicios.push_back(i);
  std::vector<std::string_view> partes(mascara.size());
  size_t resta = inicios.size();
  size_t fim = valor.size();
  // Walks the mask from its end, so the last '*' gets the last character. Mask "**-*" with "12"
  // gives "01-2"; with "9123" it gives "12-3" and the leading "9" is dropped.
  for (size_t i = mascara.size(); i-- > 0;) {
    if (mascara[i] != '*') {
      partes[i] = mascara.substr(i, 1);
    } else if (resta == 0) {
      // The literal, the mask and the value all outlive the views kept in partes until the join
      // below.
      partes[i] = "0";
    } else {
      const size_t inicio = inicios[--resta];
      partes[i] = valor.substr(inicio, fim - inicio);
      fim = inicio;
    }
  }
  std::string r;
  r.reserve(mascara.size() + valor.size());
  for (std::string_view p : partes) r.append(p);
  return r;
}

}  // namespace kurno::validador
