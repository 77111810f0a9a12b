#pragma once
#include <string>
#include <string_view>

// The system's ANSI code page and the conversions between it and the
// program's internal text, which is always UTF-8.
namespace kurno::codepage {

// The ANSI code page number: the system's (1252 on Linux, GetACP on
// Windows) unless KURNO_CODEPAGE names another
// (65001 for UTF-8, 28591 for ISO-8859-1, 850, 1250, ...).
int Ansi();
// For tests: force a code page (0 goes back to the environment's choice).
void OverrideAnsi(int cp);

std::string AnsiToUtf8(std::string_view ansi);
// Characters the code page cannot hold become "?", as the Windows
// conversion does with its default character.
std::string Utf8ToAnsi(std::string_view utf8);

// UTF-8 helpers shared by the text-file reader and the converters.
// True when the bytes are well-formed UTF-8 (RFC 3629).
bool IsValidUtf8(std::string_view bytes);
// Invalid sequences become U+FFFD, one per offending byte.
std::string SanitizeUtf8(std::string_view bytes);
void AppendUtf8(std::string& out, char32_t cp);
// Decodes one code point at `pos` (advancing it); invalid input gives U+FFFD
// and advances by one byte.
char32_t NextCodePoint(std::string_view utf8, size_t& pos);
// UTF-16 to UTF-8; unpaired surrogates and a dangling odd byte give U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

}  // namespace kurno::codepage
