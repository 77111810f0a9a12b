/*
 * Holds the checks the copy commands share. A file's last-write time becomes a packed-stamp text,
 * and names are compared after trimming and ASCII case folding. JaNoLugar combines both with a
 * same-file test to decide that a copy is already done.
 */
#include "runner/comandos/arquivos_regras.h"

#include <cstdio>

#include "platform/ascii.h"
#include "platform/codepage.h"
#include "platform/dos_time.h"
#include "platform/fileops.h"
#include "platform/fs.h"

namespace kurno::comandos {

std::string CarimboDeHora(std::time_t quando) {
  const auto t = ToDosStamp(quando);
  // A time the stamp cannot hold gives empty, which matches no other stamp.
  if (!t) return {};
  char texto[64];
  std::snprintf(texto, sizeof texto, "%02d/%02d/%04d %02d:%02d:%02d", t->day, t->month, t->year,
                t->hour, t->minute, t->second);
  return texto;
}

std::string CarimboArquivo(std::string_view caminho) {
  auto quando = fileops::LastWriteTime(caminho);
  return quando ? CarimboDeHora(*quando) : std::string();
}

std::string PelaPaginaAnsi(std::string_view texto) {
  return codepage::AnsiToUtf8(codepage::Utf8ToAnsi(texto));
}

bool MesmoNome(std::string_view a, std::string_view b) {
  return ascii::EqualsNoCase(ascii::Trim(a), ascii::Trim(b));
}

bool JaNoLugar(std::string_view origem, std::string_view destino) {
  if (!fs::FileExists(origem) || !fs::FileExists(destino)) return false;
  // The cheaper tests run first; SameFile runs only when the stamps and names already agree.
  const std::string carimbo = CarimboArquivo(origem);
  // A file without a stamp matches nothing.
  return !carimbo.empty() && carimbo == CarimboArquivo(destino) && MesmoNome(origem, destino) &&
         fileops::SameFile(origem, destino);
}

}  // namespace kurno::comandos
