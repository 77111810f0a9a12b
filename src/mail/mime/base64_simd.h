#pragma once
#include <cstddef>

namespace kurno::mime {

// Encodes whole 24-byte groups of `in` with the processor's vector unit where
// it has one (AVX2), as long as at least 28 bytes remain to be read, and
// returns how many input bytes it consumed (a multiple of 24, 0 without the
// vector unit); the caller encodes the rest.
size_t Base64EncodeVector(char* out, const unsigned char* in, size_t n);

}  // namespace kurno::mime
