#pragma once
// A picture written as a PNG file, with no library: the image data go into
// stored (uncompressed) deflate blocks, which every PNG reader takes. Meant
// for test screenshots, where size does not matter.
#include <cstdint>
#include <string>
#include <vector>

namespace kurno::testing {

// Pixels as GDI gives them: 32 bits, B G R x in memory, rows top-down.
struct Quadro {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t Em(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

// Writes `q` as an 8-bit RGB PNG; false when the file cannot be written.
bool EscrevePng(const std::string& caminho, const Quadro& q);

// The PNG bytes themselves.
std::vector<uint8_t> Png(const Quadro& q);

}  // namespace kurno::testing
