#include <algorithm>
#include <array>

#include "validador/regras.h"

// E-mail addresses: a plain shape check on the text as the caller gave it.
namespace kurno::validador {
namespace {

// Decodes one UTF-8 code point at `i` (advancing it); 0xFFFFFFFF for a
// malformed sequence.
char32_t ProximoCaractere(std::string_view s, size_t& i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) {
    ++i;
    return 0xFFFFFFFF;
  }
  char32_t cp = n == 1 ? c : c & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFFFFFF;
    }
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  i += n;
  return cp;
}

// Characters no address may hold: blanks, accented letters and punctuation
// that mail systems treat specially (˜ and ˆ are U+02DC and U+02C6).
constexpr std::u32string_view kProibidos =
    U" àâêôûãõáéíóúçüñýÀÂÊÔÛÃÕÁÉÍÓÚÇÜÑÝ*;:\\|#$%&*§!()][{}<>˜ˆ´ªº+¹²³";

bool Proibido(char32_t c) {
  // Control characters (NUL among them) and malformed UTF-8 cannot be part
  // of an address either.
  if (c < 0x20 || c == 0x7F || c == 0xFFFFFFFF) return true;
  return kProibidos.find(c) != std::u32string_view::npos;
}

bool FormaValida(std::string_view e) {
  const size_t arroba = e.find('@');
  if (arroba == std::string_view::npos || e.find('@', arroba + 1) != std::string_view::npos) {
    return false;
  }
  if (e.find('.') == std::string_view::npos || e.find("..") != std::string_view::npos) {
    return false;
  }
  const auto borda = [](char c) { return c == '.' || c == '@'; };
  if (borda(e.front()) || borda(e.back())) return false;
  if (e[arroba - 1] == '.' || e[arroba + 1] == '.') return false;
  if (e.find('.', arroba + 1) == std::string_view::npos) return false;
  for (size_t i = 0; i < e.size();) {
    if (Proibido(ProximoCaractere(e, i))) return false;
  }
  return true;
}

size_t Caracteres(std::string_view s) {
  return static_cast<size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

void RegraEmail(Trabalho& t) {
  const std::string& e = t.documento;
  if (e.empty()) {
    t.msg.assign("e-mail não pode ser vazio!");
  } else if (Caracteres(e) < 8) {
    t.msg.assign("e-mail não pode conter menos do que 8 caracteres!");
  } else if (!FormaValida(e)) {
    t.msg.assign("e-mail inválido!");
  }
}

}  // namespace kurno::validador
