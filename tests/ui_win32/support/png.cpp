/*
 * Builds a PNG in memory from a Quadro and writes it to disk. Png turns each row into a filter
 * byte and RGB triples, wraps them in a zlib stream of stored deflate blocks closed by an Adler-32
 * sum, then frames the signature and the IHDR, IDAT and IEND chunks through Bloco, which adds
 * length, type, data and a CRC-32.
 */
#include "support/png.h"

#include <array>
#include <filesystem>
#include <fstream>

namespace kurno::testing {
namespace {

// CRC-32 as PNG chunks use it, with the table built once on first call; the inversions on entry
// and exit let `crc` carry an earlier result.
uint32_t Crc(const uint8_t* p, size_t n, uint32_t crc = 0) {
  static const auto tabela = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = tabela[(crc ^ p[i]) & 0xff] ^ (crc >> 8);
  return ~crc;
}

void Be32(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

void Bloco(std::vector<uint8_t>& png, const char* tipo, const std::vector<uint8_t>& dados) {
  Be32(png, static_cast<uint32_t>(dados.size()));
  // The CRC covers the type and the data but not the length, so it starts after the length.
  const size_t inicio = png.size();
  png.insert(png.end(), tipo, tipo + 4);
  png.insert(png.end(), dados.begin(), dados.end());
  Be32(png, Crc(png.data() + inicio, png.size() - inicio));
}

}  // namespace

std::vector<uint8_t> Png(const Quadro& q) {
  // The raw image: each row a filter byte (none) and its RGB triples.
  std::vector<uint8_t> cru;
  // One filter byte plus three bytes per pixel for each row: a 2×2 picture needs 2 × 7 = 14 bytes.
  cru.reserve(static_cast<size_t>(q.h) * (1 + 3 * static_cast<size_t>(q.w)));
  for (int y = 0; y < q.h; ++y) {
    cru.push_back(0);
    for (int x = 0; x < q.w; ++x) {
      // B G R x in memory read as a little-endian uint32_t puts red in bits 16–23 and blue in the
      // low byte.
      const uint32_t p = q.Em(x, y);
      cru.push_back(static_cast<uint8_t>(p >> 16));
      cru.push_back(static_cast<uint8_t>(p >> 8));
      cru.push_back(static_cast<uint8_t>(p));
    }
  }
  // A zlib stream of stored blocks, each at most 65535 bytes.
  std::vector<uint8_t> z{0x78, 0x01};
  size_t i = 0;
  // A do-while, so an empty picture still gets one final stored block of length 0.
  do {
    const size_t n = std::min<size_t>(65535, cru.size() - i);
    const bool ultimo = i + n == cru.size();
    // Bit 0 marks the final block and type 00 means stored; LEN and its complement NLEN follow
    // little-endian, unlike the big-endian Adler-32 at the end.
    z.push_back(ultimo ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), cru.begin() + static_cast<ptrdiff_t>(i),
             cru.begin() + static_cast<ptrdiff_t>(i + n));
    i += n;
  } while (i < cru.size());
  // Adler-32 of the uncompressed bytes, reduced at each step so neither sum overflows.
  uint32_t a = 1, b = 0;
  for (uint8_t c : cru) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Be32(z, (b << 16) | a);

  std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> ihdr;
  Be32(ihdr, static_cast<uint32_t>(q.w));
  Be32(ihdr, static_cast<uint32_t>(q.h));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, no interlace
  Bloco(png, "IHDR", ihdr);
  Bloco(png, "IDAT", z);
  Bloco(png, "IEND", {});
  return png;
}

bool EscrevePng(const std::string& caminho, const Quadro& q) {
  const std::vector<uint8_t> bytes = Png(q);
  // The path is UTF-8: through a path object, not the ANSI code page.
  std::ofstream f(std::filesystem::u8path(caminho), std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  f.close();
  return !f.fail();
}

}  // namespace kurno::testing
