#pragma once
#include <string>
#include <string_view>

// The operating system's own code-page machinery, behind the ANSI code page
// conversions: which code page is the system's, which ones it can convert,
// and the conversions themselves. Windows-1252 and UTF-8 never come here
// (the built-in coder handles them on every platform).
namespace kurno::text {

// The ANSI code page of the system when nothing overrides it.
int SystemAnsiCodePage();

// True when the system can convert between `cp` and UTF-8.
bool SystemKnowsCodePage(int cp);

// Bytes that are no character of `cp` become U+FFFD, one per byte; an empty
// result for non-empty input means the system cannot convert `cp` at all.
std::string SystemCodePageToUtf8(int cp, std::string_view bytes);

// Characters that `cp` cannot hold become "?" (never a look-alike letter),
// as do invalid UTF-8 sequences.
std::string Utf8ToSystemCodePage(int cp, std::string_view utf8);

}  // namespace kurno::text
