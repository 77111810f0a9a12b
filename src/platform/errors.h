#pragma once
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/result.h"

namespace kurno {

// An error that ends a Kurnex run: it carries the error's kind (the class name
// the report shows, such as "EFOpenError") beside its message.
class KurnoError : public std::runtime_error {
 public:
  KurnoError(std::string kind, const std::string& message)
      : std::runtime_error(message), kind_(std::move(kind)) {}
  const std::string& kind() const { return kind_; }

 private:
  std::string kind_;
};

// Where an error of the project's own APIs reaches one of the system's own
// error paths (Kurnex's runner boundary, the mail component), it becomes the
// exception that path reports, under the kind the user knows it by.
template <typename T>
T ValueOrThrow(Result<T> r, const char* kind) {
  if (!r) throw KurnoError(kind, r.error().message);
  return std::move(r).value();
}
inline void ThrowIfError(const Status& s, const char* kind) {
  if (!s) throw KurnoError(kind, s.error().message);
}

}  // namespace kurno
