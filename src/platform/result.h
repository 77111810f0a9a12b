#pragma once
#include <string>
#include <utility>
#include <variant>

// The project's own APIs report failure as a value: an error with its kind
// and a message for the user, or the value asked for. Exceptions are kept
// for the system's own error paths (the runner's boundary, the mail
// component's error path).
namespace kurno {

enum class ErrorKind {
  kNotFound,      // the file, folder or key is not there
  kAccess,        // permission denied, read-only, locked
  kInvalidInput,  // the input is malformed or out of range
  kIo,            // reading or writing failed part way
  kExists,        // the target is there and must not be replaced
  kUnsupported,   // the platform or the configuration cannot do it
  kProtocol,      // a peer broke the protocol
  kTimeout,       // a wait ran out
  kCancelled,     // the caller asked to stop
};

struct Error {
  ErrorKind kind;
  std::string message;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}                       // NOLINT: implicit by design
  Result(Error error) : v_(std::move(error)) {}                   // NOLINT
  explicit operator bool() const { return v_.index() == 0; }
  bool ok() const { return v_.index() == 0; }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T value_or(T def) const { return ok() ? std::get<0>(v_) : std::move(def); }
  const Error& error() const { return std::get<1>(v_); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  std::variant<T, Error> v_;
};

// A result with no value: success, or the error.
struct Ok {};
using Status = Result<Ok>;
inline Status Success() { return Ok{}; }

inline Error MakeError(ErrorKind kind, std::string message) { return Error{kind, std::move(message)}; }

}  // namespace kurno
