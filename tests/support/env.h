#pragma once
// Setting this process's environment in a test, the same on every platform
// (the C library's own setenv is POSIX only).
#include <optional>
#include <string>

namespace kurno::testing {

void SetEnv(const std::string& name, const std::string& value);
void UnsetEnv(const std::string& name);
std::optional<std::string> GetEnv(const std::string& name);

// Sets (or, with nullopt, removes) a variable for the life of the object and
// puts back what was there before.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    before_ = GetEnv(name_);
    if (value) {
      SetEnv(name_, *value);
    } else {
      UnsetEnv(name_);
    }
  }
  ~ScopedEnv() {
    if (before_) {
      SetEnv(name_, *before_);
    } else {
      UnsetEnv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> before_;
};

}  // namespace kurno::testing
