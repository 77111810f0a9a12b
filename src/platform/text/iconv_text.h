#pragma once
#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

// The one wrapper of the C library's iconv, shared by the platform's code
// page conversions and the mail charsets: descriptors kept per thread, and
// the conversion loops over a whole input.
namespace kurno::text {

inline const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

// This thread's descriptor from `from` to `to` (names as iconv takes them,
// "//IGNORE" and "//TRANSLIT" suffixes included), reset to its initial
// state; kNoDescriptor when iconv cannot open that conversion. Opening costs
// far more than converting a header word, so each thread opens a pair once
// and keeps it (a descriptor must not be shared between threads); a pair
// iconv refused is remembered as refused.
iconv_t CachedDescriptor(std::string_view to, std::string_view from);

namespace detail {

// One call of iconv on the rest of the input (or, with `closing`, the call
// that writes the return to the initial shift state). `out` holds the room
// (its size) and `produced` the bytes written so far.
template <class Out>
bool Step(iconv_t cd, char*& in, size_t& inLeft, Out& out, size_t& produced, bool closing,
          int& err) {
  constexpr size_t kUnit = sizeof(typename Out::value_type);
  char* outPtr = reinterpret_cast<char*>(out.data()) + produced;
  size_t outLeft = out.size() * kUnit - produced;
  const size_t r = closing ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                           : iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  err = errno;
  produced = out.size() * kUnit - outLeft;
  return r == static_cast<size_t>(-1);
}

}  // namespace detail

// Converts the whole input with a descriptor opened with //IGNORE. `out`
// holds the room to start with (its size; a guess that fits most texts) and
// grows whenever iconv runs out of room: a transliteration or a stateful
// encoding can need more than any fixed allowance, and a cut output would
// lose text. A sequence iconv refuses even with //IGNORE is stepped over
// (`skipOnError` bytes) rather than ending the conversion; an incomplete
// sequence at the end is dropped. The closing call writes what the
// descriptor holds back: the return to the initial shift state (ISO-2022-JP)
// or a base letter waiting for a combining mark (Windows-1255, -1258). On
// return `out` holds exactly what was produced.
template <class Out>
void ConvertIgnoring(iconv_t cd, std::string_view input, size_t skipOnError, Out& out) {
  constexpr size_t kUnit = sizeof(typename Out::value_type);
  if (out.empty()) out.resize(1);
  size_t produced = 0;  // bytes
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  int err = 0;
  bool retried = false;
  while (inLeft > 0) {
    const size_t before = inLeft;
    if (!detail::Step(cd, in, inLeft, out, produced, false, err)) break;
    if (err == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    if (err != EILSEQ || inLeft == 0) break;  // EINVAL: an incomplete sequence at the end
    // //IGNORE may report a skipped sequence mid-way: go on from there, and
    // step over the input only when iconv makes no progress at all.
    if (inLeft == before && retried) {
      const size_t skip = inLeft < skipOnError ? inLeft : skipOnError;
      in += skip;
      inLeft -= skip;
    }
    retried = inLeft == before;
  }
  while (detail::Step(cd, in, inLeft, out, produced, true, err) && err == E2BIG) {
    out.resize(out.size() * 2);
  }
  out.resize(produced / kUnit);
}

// Converts the whole input with a descriptor opened without //IGNORE. Where
// iconv stops on a sequence it refuses (or an incomplete one at the end),
// `substitute(rest, out)` appends a replacement to `out` and returns how many
// bytes of `rest` it stands for (at least one).
template <class Substitute>
std::string ConvertSubstituting(iconv_t cd, std::string_view input, size_t initialRoom,
                                Substitute&& substitute) {
  std::string out(initialRoom > 0 ? initialRoom : 1, '\0');
  size_t produced = 0;
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  int err = 0;
  while (inLeft > 0) {
    if (!detail::Step(cd, in, inLeft, out, produced, false, err)) break;
    if (err == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    out.resize(produced);
    const std::string_view rest(in, inLeft);
    size_t skip = substitute(rest, out);
    if (skip == 0) skip = 1;
    if (skip > inLeft) skip = inLeft;
    in += skip;
    inLeft -= skip;
    produced = out.size();
    out.resize(produced + inLeft + 16);
  }
  while (detail::Step(cd, in, inLeft, out, produced, true, err) && err == E2BIG) {
    out.resize(out.size() * 2);
  }
  out.resize(produced);
  return out;
}

}  // namespace kurno::text
