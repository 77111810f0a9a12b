#pragma once
#include <string>

#include "platform/fs.h"
#include "platform/result.h"

namespace kurno::comandos {

// Copies a file between the host's and the manager's folders, replacing the
// destination whole: the other side, polling for the file, sees the old
// file or the complete new one, never half of one. The files exchanged are
// small INI and text files.
inline Status CopiaArquivo(const std::string& de, const std::string& para) {
  auto bytes = fs::ReadWholeFile(de);
  if (!bytes) return bytes.error();
  return fs::WriteWholeFileAtomic(para, *bytes);
}

}  // namespace kurno::comandos
