#pragma once
// The one entry point of the Qt library and the table of calls it hands
// back. Plain C types only: the program carries its own C++ run time
// (linked statically) while the library uses the system's, so no C++
// object, string or exception may cross between them.
#include <stddef.h>
#include <stdint.h>

extern "C" {

// Bumped whenever the table or a call's meaning changes.
#define KURNO_UI_ABI 1
#define KURNO_UI_FACTORY "kurno_ui_abre"

// Receives a text (UTF-8, `n` bytes, not NUL-terminated) into `destino`.
typedef void (*KurnoUiTexto)(void* destino, const char* texto, size_t n);
// Asks whether a folder may be chosen; nonzero for yes.
typedef int (*KurnoUiChecaPasta)(void* contexto, const char* pasta, size_t n);

struct KurnoUiPasta {
  const char* caption;
  const char* userMessage;
  const char* initFolder;
  int left, top;                  // in and out
  KurnoUiChecaPasta folderCheck;  // may be null
  void* folderCheckContexto;
};

struct KurnoUiArquivo {
  const char* filtro;
  int filterIndex;  // in and out
  const char* initialDir;
  const char* fileName;
};

struct KurnoUiApi {
  uint32_t abi;
  // Each returns what IUiService's call of the same meaning returns; the
  // texts go out through `poe` into `destino`.
  void (*caixa)(int tipo, const char* texto);  // 0 error, 1 information, 2 plain
  int (*mensagem)(const char* texto, int tipo, uint32_t botoes, int ajuda);
  int (*pasta)(KurnoUiPasta* pedido, KurnoUiTexto poe, void* destino);
  int (*abre)(KurnoUiArquivo* pedido, KurnoUiTexto poe, void* destino);
  int (*salva)(KurnoUiArquivo* pedido, KurnoUiTexto poe, void* destino);
  // Ends the toolkit; the table is unusable afterwards.
  void (*fecha)(void);
};

// Starts the toolkit once and hands back the table; null when the toolkit
// cannot start here, with the reason written into `erro` (NUL-terminated,
// at most `n` bytes).
typedef const KurnoUiApi* (*KurnoUiAbre)(uint32_t abi, char* erro, size_t n);

}  // extern "C"
