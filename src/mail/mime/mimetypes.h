#pragma once
#include <string_view>

namespace kurno::mime {

struct TMimeType {
  std::string_view primary;
  std::string_view secondary;
};

// The media type of a file by its extension ("cobranca.pdf" -> application /
// PDF, "foto.JPG" -> image / JPEG). A name without extension is taken as the
// extension itself ("PDF"); an unknown extension gives application /
// octet-stream. The texts are written into Content-type as they stand.
TMimeType MimeTypeFromFileName(std::string_view fileName);

}  // namespace kurno::mime
