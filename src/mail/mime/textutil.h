#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Small text helpers of the mail composer, shared with the mail component and
// the SMTP client. Texts are 8-bit byte strings; trimming and case are in
// platform/ascii.h.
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

// The address of an address text: what stands between the first "<" outside
// a quoted string and the next ">", or the whole text when it has no angle
// brackets; trimmed.
std::string ExtractEmailAddress(std::string_view text);

// The display name of an address text, read as RFC 5322 reads a phrase:
// before the "<" (outside quoted strings), a name that is one quoted string
// gives its content with the backslash escapes undone, any other phrase
// (quotes included) is kept whole. Without "<": the first quoted string, else
// the text between "(" and ")". Trimmed; empty when none.
std::string ExtractEmailName(std::string_view text);

}  // namespace kurno::mime
