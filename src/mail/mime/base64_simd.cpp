#include "mail/mime/base64_simd.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KURNO_BASE64_AVX2 1
#endif

namespace kurno::mime {

#ifdef KURNO_BASE64_AVX2
namespace {

// The vector method of Muła and Lemire: each lane takes 12 bytes, spreads
// every 3 bytes over 4 bytes of 6 bits, and maps the 6-bit values to the
// alphabet with one table look-up of offsets.
__attribute__((target("avx2"))) size_t EncodeAvx2(char* out, const unsigned char* in, size_t n) {
  const __m256i shuffle = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10,  //
                                           1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  const __m256i offsets =
      _mm256_setr_epi8(65, 71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0,  //
                       65, 71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0);
  size_t done = 0;
  // Each round reads 16 bytes at `done` and 16 at `done + 12`.
  while (n - done >= 28) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done + 12));
    __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    v = _mm256_shuffle_epi8(v, shuffle);
    const __m256i t0 = _mm256_and_si256(v, _mm256_set1_epi32(0x0fc0fc00));
    const __m256i t1 = _mm256_mulhi_epu16(t0, _mm256_set1_epi32(0x04000040));
    const __m256i t2 = _mm256_and_si256(v, _mm256_set1_epi32(0x003f03f0));
    const __m256i t3 = _mm256_mullo_epi16(t2, _mm256_set1_epi32(0x01000010));
    const __m256i sixBits = _mm256_or_si256(t1, t3);
    // 0..25 -> 'A', 26..51 -> 'a', 52..61 -> '0', 62 -> '+', 63 -> '/'.
    __m256i index = _mm256_subs_epu8(sixBits, _mm256_set1_epi8(51));
    index = _mm256_sub_epi8(index, _mm256_cmpgt_epi8(sixBits, _mm256_set1_epi8(25)));
    const __m256i chars = _mm256_add_epi8(sixBits, _mm256_shuffle_epi8(offsets, index));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), chars);
    out += 32;
    done += 24;
  }
  return done;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

}  // namespace

size_t Base64EncodeVector(char* out, const unsigned char* in, size_t n) {
  return HasAvx2() ? EncodeAvx2(out, in, n) : 0;
}

#else

size_t Base64EncodeVector(char*, const unsigned char*, size_t) {
  return 0;
}

#endif

}  // namespace kurno::mime
