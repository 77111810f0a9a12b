#include "platform/pe_version.h"

#include <cstring>
#include <optional>
#include <vector>

namespace kurno::pe {
namespace {

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view b) : b_(b) {}
  uint64_t Size() const override { return b_.size(); }
  bool Read(uint64_t offset, void* out, size_t n) const override {
    if (offset > b_.size() || n > b_.size() - offset) return false;
    std::memcpy(out, b_.data() + offset, n);
    return true;
  }

 private:
  std::string_view b_;
};

uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
constexpr uint32_t kRtVersion = 16;
constexpr uint32_t kSubdirectory = 0x80000000u;
constexpr uint32_t kFixedSignature = 0xFEEF04BDu;

struct Section {
  uint32_t rva;
  uint32_t virtualSize;
  uint32_t rawSize;
  uint32_t rawOffset;
};

class Reader {
 public:
  explicit Reader(const ByteSource& s) : src_(s) {}

  std::optional<FileVersion> Run() {
    uint32_t resourceRva = 0;
    if (!ReadHeaders(resourceRva) || resourceRva == 0) return std::nullopt;
    resourceRoot_ = resourceRva;
    // Type RT_VERSION, then the first name, then the first language.
    uint32_t dir = 0;
    if (!FindEntry(0, true, kRtVersion, dir) || !(dir & kSubdirectory)) return std::nullopt;
    uint32_t names = dir & ~kSubdirectory;
    if (!FindEntry(names, false, 0, dir) || !(dir & kSubdirectory)) return std::nullopt;
    uint32_t langs = dir & ~kSubdirectory;
    if (!FindEntry(langs, false, 0, dir) || (dir & kSubdirectory)) return std::nullopt;
    uint8_t entry[16];
    if (!ReadRva(static_cast<uint64_t>(resourceRoot_) + dir, entry, sizeof entry)) {
      return std::nullopt;
    }
    return ParseVersionInfo(U32(entry), U32(entry + 4));
  }

 private:
  bool ReadHeaders(uint32_t& resourceRva) {
    uint8_t dos[64];
    if (!src_.Read(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
    const uint64_t pe = U32(dos + 0x3C);
    uint8_t coff[24];
    if (!src_.Read(pe, coff, sizeof coff) || std::memcmp(coff, "PE\0\0", 4) != 0) return false;
    const size_t nSections = U16(coff + 6);
    const size_t optSize = U16(coff + 20);
    const uint64_t opt = pe + 24;
    std::vector<uint8_t> o(optSize);
    if (optSize < 2 || !src_.Read(opt, o.data(), optSize)) return false;
    const uint16_t magic = U16(o.data());
    size_t countAt = 0;
    if (magic == kMagicPe32) {
      countAt = 92;
    } else if (magic == kMagicPe32Plus) {
      countAt = 108;
    } else {
      return false;
    }
    const size_t dirsAt = countAt + 4;
    // Directory 2 (resources) must be both declared and inside the header.
    if (optSize < dirsAt + 3 * 8 || U32(o.data() + countAt) < 3) return false;
    resourceRva = U32(o.data() + dirsAt + 2 * 8);
    if (nSections == 0) return false;
    std::vector<uint8_t> table(nSections * 40);
    if (!src_.Read(opt + optSize, table.data(), table.size())) return false;
    for (size_t i = 0; i < nSections; ++i) {
      const uint8_t* s = table.data() + i * 40;
      sections_.push_back({U32(s + 12), U32(s + 8), U32(s + 16), U32(s + 20)});
    }
    return true;
  }

  // Reads n bytes at a relative virtual address: the section holding it
  // gives its place in the file; the bytes must lie in the section's raw data.
  bool ReadRva(uint64_t rva, void* out, size_t n) const {
    for (const Section& s : sections_) {
      const uint64_t span = s.virtualSize > s.rawSize ? s.virtualSize : s.rawSize;
      if (rva < s.rva || rva - s.rva >= span) continue;
      const uint64_t delta = rva - s.rva;
      if (delta + n > s.rawSize) return false;
      return src_.Read(static_cast<uint64_t>(s.rawOffset) + delta, out, n);
    }
    return false;
  }

  // In the directory at `offset` (from the resource root): the entry with ID
  // `id`, or the first entry when `byId` is false. Its data word goes to
  // `found`. The tree is walked a fixed three levels down, so a directory
  // that points back at itself cannot make the walk go round.
  bool FindEntry(uint32_t offset, bool byId, uint32_t id, uint32_t& found) const {
    uint8_t head[16];
    const uint64_t at = static_cast<uint64_t>(resourceRoot_) + offset;
    if (!ReadRva(at, head, sizeof head)) return false;
    const size_t count = static_cast<size_t>(U16(head + 12)) + U16(head + 14);
    if (count == 0) return false;
    std::vector<uint8_t> entries(count * 8);
    if (!ReadRva(at + 16, entries.data(), entries.size())) return false;
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* e = entries.data() + i * 8;
      if (!byId || U32(e) == id) {
        found = U32(e + 4);
        return true;
      }
    }
    return false;
  }

  // VS_VERSIONINFO: length, value length, type, the key "VS_VERSION_INFO"
  // in UTF-16, padding to a 32-bit boundary, then VS_FIXEDFILEINFO.
  std::optional<FileVersion> ParseVersionInfo(uint32_t rva, uint32_t size) const {
    constexpr size_t kHead = 40;
    constexpr size_t kFixed = 52;
    if (size < kHead + kFixed) return std::nullopt;
    uint8_t b[kHead + kFixed];
    if (!ReadRva(rva, b, sizeof b)) return std::nullopt;
    static constexpr char16_t kKey[] = u"VS_VERSION_INFO";
    for (size_t i = 0; i < 16; ++i) {
      if (U16(b + 6 + 2 * i) != static_cast<uint16_t>(kKey[i])) return std::nullopt;
    }
    if (U16(b + 2) < kFixed || U32(b + kHead) != kFixedSignature) return std::nullopt;
    return FileVersion{U32(b + kHead + 8), U32(b + kHead + 12)};
  }

  const ByteSource& src_;
  std::vector<Section> sections_;
  uint32_t resourceRoot_ = 0;
};

}  // namespace

std::string FileVersion::Text() const {
  return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." +
         std::to_string(ls >> 16) + "." + std::to_string(ls & 0xFFFF);
}

Result<FileVersion> ReadFileVersion(const ByteSource& source) {
  std::optional<FileVersion> v = Reader(source).Run();
  if (!v) return Error{ErrorKind::kInvalidInput, "The file has no version information."};
  return *v;
}

Result<FileVersion> ReadFileVersion(std::string_view bytes) {
  return ReadFileVersion(MemorySource(bytes));
}

}  // namespace kurno::pe
