/*
 * Runs one Kurnex invocation: help text first, then the mode chosen from the first argument, with
 * any escaping error written to standard error and turned into exit code 1.
 */
#include "runner/kurnex.h"

#include <cstdio>
#include <new>

#include "platform/ascii.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "runner/ajuda.h"

namespace kurno {

bool EscolheModoDireto(std::string_view argumento1) {
  std::string_view t = ascii::Trim(argumento1);
  // Four characters, not four bytes: walk UTF-8 lead bytes.
  size_t fim = 0;
  // Each pass takes one lead byte and its continuation bytes, so "ação" counts as four characters;
  // a shorter text is compared whole.
  for (int n = 0; n < 4 && fim < t.size(); ++n) {
    ++fim;
    while (fim < t.size() && (static_cast<unsigned char>(t[fim]) & 0xC0) == 0x80) ++fim;
  }
  return IdentificaRotina(t.substr(0, fim)) != TTipoRotina::trNulo;
}

static void Relata(const std::string& tipo, const std::string& mensagem) {
  std::string linha = tipo + ": " + codepage::SanitizeUtf8(mensagem) + "\r\n";
  std::fwrite(linha.data(), 1, linha.size(), stderr);
  std::fflush(stderr);
}

int ExecutaKurnex(const std::vector<std::string>& args, IUiService& ui, IClock& clock) {
  try {
    if (auto ajuda = TextoDeAjuda(args)) {
      std::fwrite(ajuda->data(), 1, ajuda->size(), stdout);
      std::fflush(stdout);
      return 0;
    }
    Kurnex k(args, ui, clock);
    if (EscolheModoDireto(k.Param(1))) {
      ExecutaModoDireto(k);
    } else {
      ExecutaInstrucoes(k, k.Param(1));
    }
    return 0;
  } catch (const KurnoError& e) {
    Relata(e.kind(), e.what());
  } catch (const std::bad_alloc&) {
    Relata("EOutOfMemory", "Out of memory");
  } catch (const std::exception& e) {
    Relata("Exception", e.what());
  }
  // Reached only after a reported error; a normal run returns 0 inside the try.
  return 1;
}

}  // namespace kurno
