#pragma once
#include <string>
#include <string_view>

// Reading SMTP reply lines (RFC 5321 section 4.2) and their enhanced status
// codes (RFC 2034, RFC 3463): pure functions, apart from any connection.
namespace kurno::smtp {

// A reply goes on while its line has a hyphen right after the code: the
// line ends the reply when its first "-" is not its fourth character, so
// "250-SIZE" continues and "250 SIZE-LIMIT" ends.
bool IsLastReplyLine(std::string_view line);

// The three-digit code at the start of a line; 0 when there is none.
int ReplyCodeOf(std::string_view line);

struct EnhancedCode {
  int cls = 0;
  int subject = 0;
  int detail = 0;
};

// The "class.subject.detail" after the code and its separator; all zero
// when the line carries none ("250 2.1.0 Sender OK" gives 2, 1, 0).
EnhancedCode ParseEnhancedCode(std::string_view line);

// The class word and the text of subject.detail, such as
// "Permanent Failure-Delivery not authorized, message refused".
std::string EnhancedCodeText(const EnhancedCode& code);

}  // namespace kurno::smtp
