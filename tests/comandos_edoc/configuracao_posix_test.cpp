// INIM on a named pipe and FUSO in zones given by TZ rules: POSIX only.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <optional>

#include "runner/roda_kurnex.h"

namespace kurno::testing {
namespace {

// A pipe is there but cannot be read as a file: no half text.
TEST(IniM, APipeIsFalse) {
  RodaKurnex k;
  ASSERT_EQ(mkfifo(k.Caminho("fifo.ini").c_str(), 0600), 0);
  EXPECT_EQ(k.Instrucoes("INIM|{D}fifo.ini"), 0);
  EXPECT_EQ(k.Retorno(), "False\r\n");
}

class Fuso : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) antes_ = tz;
  }
  void TearDown() override {
    if (antes_) {
      setenv("TZ", antes_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  static void Zona(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
  std::optional<std::string> antes_;
};

TEST_F(Fuso, DaylightSavingTimeGivesMinusTwoElseMinusThree) {
  struct Caso {
    const char* zona;
    const char* texto;
  } casos[] = {
      {"UTC0", "-03:00"},
      {"BRT3", "-03:00"},                   // no daylight-saving rule
      {"AAA3BBB2,J1/0,J365/24", "-02:00"},  // daylight saving all year round
      {"JST-9", "-03:00"},                  // the machine's own offset does not matter
      {"CCC-5DDD-6,J1/0,J365/24", "-02:00"},
  };
  for (const auto& c : casos) {
    Zona(c.zona);
    RodaKurnex k;
    EXPECT_EQ(k.Instrucoes("FUSO"), 0);
    EXPECT_EQ(k.Retorno(), std::string(c.texto) + "\r\n") << c.zona;
  }
}

}  // namespace
}  // namespace kurno::testing
