#pragma once
#include <string>

namespace kurno::mailer {

// `text` with every occurrence of the password, in clear or in Base64,
// replaced by asterisks.
std::string MaskSecret(std::string text, const std::string& password);

}  // namespace kurno::mailer
