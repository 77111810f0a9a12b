#include "platform/pe_version.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "support/process.h"

namespace kurno::pe {
namespace {

std::string Fixture(const std::string& name) {
  return KURNO_PE_FIXTURES + name;
}

std::string Bytes(const std::string& name) {
  return testing::ReadFile(Fixture(name));
}

void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

uint32_t Get32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}

// Layout of the fixtures (see make_pe.py): the resource section's raw data
// starts at 0x200 and is mapped at RVA 0x1000.
constexpr size_t kRsrc = 0x200;

TEST(PeVersion, Le32E64Bits) {
  auto v32 = ReadFileVersion(Bytes("versao_pe32.exe"));
  ASSERT_TRUE(v32);
  EXPECT_EQ(v32->Text(), "2.10.0.157");
  auto v64 = ReadFileVersionOfFile(Fixture("versao_pe64.exe"));
  ASSERT_TRUE(v64);
  EXPECT_EQ(v64->Text(), "1.2.3.4");
}

TEST(PeVersion, TextoSemZerosAEsquerda) {
  EXPECT_EQ((FileVersion{0xFFFF0000u, 0x0001FFFFu}.Text()), "65535.0.1.65535");
  EXPECT_EQ((FileVersion{0, 0}.Text()), "0.0.0.0");
}

TEST(PeVersion, SemRecursoDeVersaoOuSemSerPe) {
  struct Caso {
    std::string nome;
    Result<FileVersion> lido;
    ErrorKind tipo;
  } casos[] = {
      {"sem_versao.exe", ReadFileVersionOfFile(Fixture("sem_versao.exe")),
       ErrorKind::kInvalidInput},
      {"make_pe.py", ReadFileVersionOfFile(Fixture("make_pe.py")), ErrorKind::kInvalidInput},
      {"nao_existe.exe", ReadFileVersionOfFile(Fixture("nao_existe.exe")), ErrorKind::kNotFound},
      {"pasta", ReadFileVersionOfFile(Fixture("")), ErrorKind::kInvalidInput},
      {"vazio", ReadFileVersion(std::string_view()), ErrorKind::kInvalidInput},
      {"MZ", ReadFileVersion(std::string("MZ")), ErrorKind::kInvalidInput},
  };
  for (const Caso& c : casos) {
    ASSERT_FALSE(c.lido) << c.nome;
    EXPECT_EQ(c.lido.error().kind, c.tipo) << c.nome;
    EXPECT_FALSE(c.lido.error().message.empty()) << c.nome;
  }
}

// Every truncation of a good file: the version or nothing, never a read past
// the end (AddressSanitizer watches the copies).
TEST(PeVersion, TruncadoEmQualquerPonto) {
  const std::string b = Bytes("versao_pe32.exe");
  size_t lidas = 0;
  for (size_t n = 0; n <= b.size(); ++n) {
    const std::string cortado = b.substr(0, n);
    if (auto v = ReadFileVersion(cortado)) {
      EXPECT_EQ(v->Text(), "2.10.0.157");
      ++lidas;
    }
  }
  // Only the zero padding after the version block may be cut.
  EXPECT_GT(lidas, 0u);
  EXPECT_FALSE(ReadFileVersion(b.substr(0, kRsrc + 0x58 + 0x5C - 1)));
}

struct Estrago {
  const char* nome;
  size_t at;
  uint32_t valor;
};

void PrintTo(const Estrago& e, std::ostream* os) {
  *os << e.nome;
}

class EstragoTest : public ::testing::TestWithParam<Estrago> {};

TEST_P(EstragoTest, DaNenhumaVersao) {
  std::string b = Bytes("versao_pe32.exe");
  Put32(b, GetParam().at, GetParam().valor);
  EXPECT_FALSE(ReadFileVersion(b));
}

INSTANTIATE_TEST_SUITE_P(
    Hostis, EstragoTest,
    ::testing::Values(Estrago{"e_lfanew past the end", 0x3C, 0xFFFFFFF0u},
                      Estrago{"PE signature", 0x40, 0x00004550u ^ 0x1u},
                      Estrago{"huge section count", 0x40 + 4 + 2, 0xFFFFFFFFu},
                      Estrago{"resource RVA outside every section", 0x40 + 24 + 96 + 16,
                              0x7FFFFFF0u},
                      Estrago{"raw data offset past the end", 0x40 + 24 + 224 + 20, 0xFFFFFF00u},
                      Estrago{"huge entry counts", kRsrc + 12, 0xFFFFFFFFu},
                      // The type entry points back at the root: a loop in the tree.
                      Estrago{"directory that points at itself", kRsrc + 16 + 4, 0x80000000u},
                      // The language level names a directory instead of data.
                      Estrago{"data entry that is a directory", kRsrc + 0x30 + 16 + 4, 0x80000000u},
                      Estrago{"data RVA past the section", kRsrc + 0x48, 0xFFFFFFF0u},
                      Estrago{"data RVA near the end of the section", kRsrc + 0x48, 0x1000 + 0x1F0},
                      Estrago{"data size too small", kRsrc + 0x4C, 40},
                      Estrago{"bad key", kRsrc + 0x58 + 6, 0x00580058u},
                      Estrago{"bad fixed-info signature", kRsrc + 0x58 + 40, 0xFEEF04BCu}));

TEST(PeVersion, TamanhoEnormeComDadosCertos) {
  // A data size far beyond the file is harmless: only the fixed block is read.
  std::string b = Bytes("versao_pe32.exe");
  Put32(b, kRsrc + 0x4C, 0xFFFFFFFFu);
  auto v = ReadFileVersion(b);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->Text(), "2.10.0.157");
  EXPECT_EQ(Get32(b, kRsrc + 0x4C), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace kurno::pe
