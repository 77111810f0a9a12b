#pragma once
#include <array>
#include <string_view>

// Which bytes quoted-printable escapes (RFC 2045), as a table the encoders'
// inner loops read: bit 0 for bodies ("=", the bytes 0 to 31 and 127 to 255),
// bit 1 for the strict form of header words (additionally the double quote,
// the header specials and the underscore; never the blank).
namespace kurno::mime::qp {

inline constexpr unsigned char kBody = 1;
inline constexpr unsigned char kStrict = 2;
inline constexpr char kHexUpper[] = "0123456789ABCDEF";

struct EscapeTable {
  std::array<unsigned char, 256> bits{};
  constexpr EscapeTable() {
    for (int b = 0; b < 256; ++b) {
      const bool body = b == '=' || b < 32 || b >= 127;
      bool strict = body;
      for (char c : std::string_view("\"(),/:;<>?@[\\]_")) strict = strict || b == c;
      bits[b] = static_cast<unsigned char>((body ? kBody : 0) | (strict ? kStrict : 0));
    }
  }
};
inline constexpr EscapeTable kEscapes;

inline bool Escapes(unsigned char b, unsigned char form) {
  return (kEscapes.bits[b] & form) != 0;
}

// What the body form writes for each byte, ready for one 4-byte store: the
// byte itself or its three-character escape, and in the last byte how many of
// the first three count.
struct BodyOutputTable {
  std::array<std::array<char, 4>, 256> out{};
  constexpr BodyOutputTable() {
    for (int b = 0; b < 256; ++b) {
      if ((kEscapes.bits[b] & kBody) != 0) {
        out[b] = {'=', kHexUpper[b >> 4], kHexUpper[b & 15], 3};
      } else {
        out[b] = {static_cast<char>(b), 0, 0, 1};
      }
    }
  }
};
inline constexpr BodyOutputTable kBodyOutput;

}  // namespace kurno::mime::qp
