#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Small text helpers of the mail composer, shared with the mail component and
// the SMTP client. Texts are 8-bit byte strings; case rules are ASCII only.
namespace kurno::mime {

// q + text with every q doubled + q.
std::string QuoteText(std::string_view text, char q);

// The largest 1-based position i at which `sub` occurs in `text` with
// i + length(sub) - 1 <= p; 0 when there is none (or `sub` is empty).
size_t FindLastBefore(std::string_view sub, std::string_view text, size_t p);

// The text before the first `d`, or the whole text when `d` does not occur.
std::string_view TextBefore(std::string_view text, std::string_view d);
// The text after the first `d`, or the whole text when `d` does not occur.
std::string_view TextAfter(std::string_view text, std::string_view d);

// Without leading and trailing blanks and control characters (bytes <= 32).
std::string_view Trim(std::string_view text);

std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The address of an address text: what stands between "<" and ">", or the
// whole text when it has no angle brackets; trimmed.
std::string ExtractEmailAddress(std::string_view text);

// The display name of an address text: between the first two double quotes,
// else before "<", else between "(" and ")"; trimmed; empty when none.
std::string ExtractEmailName(std::string_view text);

}  // namespace kurno::mime
