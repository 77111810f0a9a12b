#pragma once
#include <string>
#include <string_view>
#include <vector>

// The address lists of the mail component: how a caller's address text is
// split into entries, how a named entry is written, and which addresses are
// refused before anything reaches a header or the SMTP envelope.
namespace kurno::mailer {

// The pieces of an address text: trimmed, then split at the first of ";",
// "," and "|" that it holds (in that order of preference). Pieces may be
// double-quoted ("" inside stands for one quote); they keep their blanks; a
// delimiter at the end adds an empty piece. Without a delimiter, the trimmed
// text is the one piece (even when empty).
std::vector<std::string> SplitAddresses(std::string_view text);

// "name" <address>, the name as an RFC 5322 quoted string (a double quote or
// backslash in it escaped with a backslash, so a name can never close the
// quotes early and smuggle in an address of its own).
std::string NamedEntry(std::string_view name, std::string_view address);

// The entries joined by ";", an entry holding a double quote, ";" or NUL
// written in double quotes with its inner quotes doubled.
std::string DelimitedText(const std::vector<std::string>& entries);

// The address an entry delivers to: between the "<" and ">" that follow any
// quoted name, or the whole entry; trimmed.
std::string BareAddress(std::string_view entry);

// False for an address that holds a line break, "<", ">" or NUL: it could
// end a command or a header line, or name a second address.
bool IsAcceptableAddress(std::string_view address);

// The text of the refusal: "Endereço de e-mail inválido: " + the field +
// the address as written, control characters shown as escapes.
std::string InvalidAddressText(std::string_view field, std::string_view address);

}  // namespace kurno::mailer
