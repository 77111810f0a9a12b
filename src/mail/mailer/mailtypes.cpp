/*
 * Maps each delivery status to its enumerator's name by ordinal, for logs and test output.
 */
#include "mail/mailer/mailtypes.h"

namespace kurno::mailer {
namespace {

constexpr const char* kStatusNames[] = {
    "pmsStartProcess", "pmsConfigHeaders", "pmsAddingMimeParts", "pmsLoginSMTP",   "pmsStartSends",
    "pmsSendTo",       "pmsSendCC",        "pmsSendBCC",         "pmsSendReplyTo", "pmsSendData",
    "pmsLogoutSMTP",   "pmsDone",          "pmsError",           "pmsCancelled",
};

}  // namespace

const char* MailStatusName(TMailStatus status) {
  const auto i = static_cast<size_t>(status);
  // An ordinal past the table, as from casting an out-of-range value, yields "?" instead of
  // reading beyond it.
  return i < std::size(kStatusNames) ? kStatusNames[i] : "?";
}

}  // namespace kurno::mailer
