#pragma once
#include <stdexcept>
#include <string>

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

}  // namespace kurno
