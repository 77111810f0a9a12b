// The waits of the copy, delete and test commands, counted on the fake
// clock: how many passes ran, how many pauses and how long they were. No
// test sleeps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "platform/oscall.h"
#include "runner/roda_kurnex.h"

namespace kurno::testing {
namespace {

namespace sfs = std::filesystem;
using oscall::Call;

struct CasoEspera {
  const char* nome;
  const char* linha;
  std::function<void(RodaKurnex&)> prepara;
  const char* retorno;
  uint32_t pausas;      // sleeps of the clock
  uint64_t esperaMs;    // their sum
  unsigned aberturas;   // copy attempts (openings of the source)
  const char* destino;  // what "b" holds at the end; nullptr: no "b"
};
void PrintTo(const CasoEspera& c, std::ostream* os) {
  *os << c.nome;
}

void Origem(RodaKurnex& k) {
  WriteFile(k.Caminho("a"), "novo");
}
void OrigemEDestino(RodaKurnex& k) {
  Origem(k);
  WriteFile(k.Caminho("b"), "velho");
}
void DestinoSomenteLeitura(RodaKurnex& k) {
  OrigemEDestino(k);
  ::chmod(k.Caminho("b").c_str(), 0444);
}
// The source is written by another program `ms` after the start.
std::function<void(RodaKurnex&)> OrigemAos(uint32_t ms) {
  return [ms](RodaKurnex& k) { k.clock.At(ms, [&k] { WriteFile(k.Caminho("a"), "novo"); }); };
}
std::function<void(RodaKurnex&)> CopiaRecusada(int vezes) {
  return [vezes](RodaKurnex& k) {
    Origem(k);
    oscall::FailNext(Call::kCreateTemp, vezes, EACCES);
  };
}

const CasoEspera kCasosCopia[] = {
    {"CopSemOrigemNunca", "COP|{D}a|{D}b", nullptr, "False\r\n", 31, 155000, 31, nullptr},
    {"CopOrigemAos10s", "COP|{D}a|{D}b", OrigemAos(10000), "True\r\n", 2, 10000, 3, "novo"},
    {"CopRecusada3Vezes", "COP|{D}a|{D}b", CopiaRecusada(3), "True\r\n", 3, 15000, 4, "novo"},
    // The old destination that cannot be replaced is no successful copy.
    {"CopDestinoSomenteLeitura", "COP|{D}a|{D}b", DestinoSomenteLeitura, "False\r\n", 31, 155000,
     31, "velho"},
    {"CopJaNoLugar", "COP|{D}b|{D}b", OrigemEDestino, "True\r\n", 0, 0, 0, "velho"},
    {"CopSobrescreve", "COP|{D}a|{D}b", OrigemEDestino, "True\r\n", 0, 0, 1, "novo"},
    {"CopsSemOrigemComDestino", "COPS|{D}a|{D}b",
     [](RodaKurnex& k) { WriteFile(k.Caminho("b"), "velho"); }, "False\r\n", 0, 0, 1, "velho"},
    {"CopsUmaVez", "COPS|{D}a|{D}b", CopiaRecusada(1), "False\r\n", 0, 0, 1, nullptr},
    {"Cops", "COPS|{D}a|{D}b", OrigemEDestino, "True\r\n", 0, 0, 1, "novo"},
    {"CopmOrigemAos3s", "COPM|{D}a|{D}b", OrigemAos(3000), "True\r\n", 6, 3000, 1, "novo"},
    {"CopmOrigemNunca", "COPM|{D}a|{D}b", nullptr, "False\r\n", 21, 10500, 0, nullptr},
    {"CopmRecusada2Vezes", "COPM|{D}a|{D}b", CopiaRecusada(2), "True\r\n", 2, 10000, 3, "novo"},
    {"CopmDestinoSomenteLeitura", "COPM|{D}a|{D}b", DestinoSomenteLeitura, "False\r\n", 31, 155000,
     31, "velho"},
    {"CopmJaNoLugar", "COPM|{D}a|{D}a", Origem, "True\r\n", 0, 0, 0, nullptr},
};

// Failures injected by one case must not reach the next.
template <typename Caso>
class ComSeam : public ::testing::TestWithParam<Caso> {
 protected:
  void SetUp() override { oscall::Reset(); }
  void TearDown() override { oscall::Reset(); }
};

class Espera : public ComSeam<CasoEspera> {};

TEST_P(Espera, PassesAndPauses) {
  const CasoEspera& c = GetParam();
  RodaKurnex k;
  if (c.prepara) c.prepara(k);
  EXPECT_EQ(k.Instrucoes(c.linha), 0);
  EXPECT_EQ(k.Retorno(), c.retorno);
  EXPECT_EQ(k.clock.sleeps(), c.pausas);
  EXPECT_EQ(k.clock.sleptMs(), c.esperaMs);
  EXPECT_EQ(oscall::Attempts(Call::kOpenSource), c.aberturas);
  if (c.destino) {
    EXPECT_EQ(ReadFile(k.Caminho("b")), c.destino);
  } else {
    EXPECT_FALSE(sfs::exists(k.Caminho("b")));
  }
  EXPECT_TRUE(k.ui.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Copias, Espera, ::testing::ValuesIn(kCasosCopia),
                         [](const auto& info) { return std::string(info.param.nome); });

struct CasoApaga {
  const char* nome;
  const char* linha;
  std::function<void(RodaKurnex&)> prepara;
  const char* retorno;
  uint32_t pausas;
  std::vector<std::string> restam;  // what is left in the folder, besides instr.*
};
void PrintTo(const CasoApaga& c, std::ostream* os) {
  *os << c.nome;
}

void Arvore(RodaKurnex& k) {
  sfs::create_directories(k.Caminho("arv/sub/fundo"));
  WriteFile(k.Caminho("arv/sub/fundo/x.txt"), "x");
  WriteFile(k.Caminho("arv/y.txt"), "y");
  WriteFile(k.Caminho("fica.txt"), "");
}
void Mascaras(RodaKurnex& k) {
  for (const char* n : {"a.tmp", "B.TMP", "c.txt"}) WriteFile(k.Caminho(n), "");
}
// The file stays locked: every removal fails.
void Preso(RodaKurnex& k) {
  WriteFile(k.Caminho("preso.txt"), "");
  oscall::FailNext(Call::kRemove, 1 << 30, EBUSY);
}
// Locked at first; the other program lets it go and removes it at 3 s.
void PresoAte3s(RodaKurnex& k) {
  Preso(k);
  k.clock.At(3000, [&k] { sfs::remove(k.Caminho("preso.txt")); });
}
const CasoApaga kCasosApaga[] = {
    {"Arvore", "DELT|{D}arv", Arvore, "True\r\n", 0, {"fica.txt"}},
    {"Mascara", "DELT|{D}*.tmp", Mascaras, "True\r\n", 0, {"c.txt"}},
    {"Nada", "DELT|{D}nada", nullptr, "True\r\n", 0, {}},
    {"PresoSempre", "DELT|{D}preso.txt", Preso, "False\r\n", 30, {"preso.txt"}},
    {"PresoAte3s", "DELT|{D}preso.txt", PresoAte3s, "True\r\n", 3, {}},
};

class Apaga : public ComSeam<CasoApaga> {};

TEST_P(Apaga, ChecksUntilThePathIsGone) {
  const CasoApaga& c = GetParam();
  RodaKurnex k;
  if (c.prepara) c.prepara(k);
  EXPECT_EQ(k.Instrucoes(c.linha), 0);
  EXPECT_EQ(k.Retorno(), c.retorno);
  EXPECT_EQ(k.clock.sleeps(), c.pausas);
  EXPECT_EQ(k.clock.sleptMs(), uint64_t{c.pausas} * 1000);
  std::vector<std::string> restam;
  for (const auto& e : sfs::directory_iterator(k.dir.path())) {
    const std::string n = e.path().filename();
    if (n.rfind("instr.", 0) != 0) restam.push_back(n);
  }
  std::sort(restam.begin(), restam.end());
  EXPECT_EQ(restam, c.restam);
  EXPECT_TRUE(k.ui.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Delt, Apaga, ::testing::ValuesIn(kCasosApaga),
                         [](const auto& info) { return std::string(info.param.nome); });

// A path longer than the delete request holds is refused at once and
// nothing under it is touched.
TEST(DeltLongo, RefusedWithFalseAndNothingDeleted) {
  oscall::Reset();
  RodaKurnex k;
  std::string longo = k.Caminho("longo");
  while (longo.size() <= 254) longo += "/" + std::string(40, 'x');
  sfs::create_directories(longo);
  EXPECT_EQ(k.Instrucoes("DELT|" + longo), 0);
  EXPECT_EQ(k.Retorno(), "False\r\n");
  EXPECT_EQ(k.clock.sleeps(), 0u);
  EXPECT_TRUE(sfs::is_directory(longo));
  EXPECT_EQ(oscall::Attempts(Call::kRemove), 0u);
}

TEST(Teste, WaitsFifteenSecondsWhileMessagesFlow) {
  RodaKurnex k;
  EXPECT_EQ(k.Instrucoes("TESTE|x"), 0);
  EXPECT_EQ(k.Retorno(), "True\r\n");
  EXPECT_EQ(k.clock.sleptMs(), 15000u);
  EXPECT_EQ(k.clock.TickCount(), 15000u);
  // Messages are let through between every two pauses.
  EXPECT_EQ(k.clock.messagePasses(), k.clock.sleeps() + 1);

  RodaKurnex sem;
  EXPECT_EQ(sem.Instrucoes("TESTE"), 1);
  EXPECT_EQ(sem.clock.sleptMs(), 0u);
}

}  // namespace
}  // namespace kurno::testing
