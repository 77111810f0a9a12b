#include "validador/texto.h"

namespace kurno::validador {

std::string SomenteNumeros(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s) {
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
  if (s.size() >= n) return std::string(s.substr(0, n));
  std::string r(n - s.size(), c);
  r.append(s);
  return r;
}

std::string CompletarDireita(std::string_view s, size_t n, char c) {
  if (s.size() >= n) return std::string(s.substr(0, n));
  std::string r(s);
  r.append(n - s.size(), c);
  return r;
}

void PreencheZerosEsquerda(std::string& s, size_t n) {
  if (s.size() < n) s.insert(0, n - s.size(), '0');
}

std::string_view Apara(std::string_view s) {
  size_t a = 0;
  size_t b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
  return s.substr(a, b - a);
}

std::string AplicaMascara(std::string_view mascara, std::string_view valor) {
  std::string r(mascara);
  size_t resta = valor.size();
  for (size_t i = r.size(); i-- > 0;) {
    if (r[i] != '*') continue;
    r[i] = resta > 0 ? valor[--resta] : '0';
  }
  return r;
}

}  // namespace kurno::validador
