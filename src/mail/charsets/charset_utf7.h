#pragma once
#include <string>
#include <string_view>

// UTF-7 (RFC 2152) and the modified UTF-7 of IMAP mailbox names (RFC 3501:
// "&" shifts into Base64, whose alphabet has "," in place of "/").
namespace kurno::mime {

enum class Utf7Variant { kStandard, kModified };

// The 16-bit units of a UTF-7 text. Never rejects input: bytes outside the
// rules stand for themselves, Base64 bits that do not fill a unit at the end
// of a run (a truncated text) are dropped, and a run ends at any byte outside
// the alphabet; a "-" that ends a run is absorbed.
std::u16string DecodeUtf7(std::string_view text, Utf7Variant variant);

// Units outside ASCII, and the shift character itself, go Base64-coded
// (without padding) between the shift character and "-"; ASCII is written
// as it stands.
std::string EncodeUtf7(std::u16string_view units, Utf7Variant variant);

}  // namespace kurno::mime
