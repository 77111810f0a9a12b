// The order of names for a Portuguese user, pinned as pairs that must come
// in this order, and the stamps of the dated listing.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>

#include "platform/collation.h"
#include "platform/dos_time.h"
#include "platform/localtime.h"
#include "runner/comandos/listagens_linhas.h"
#include "support/env.h"

namespace kurno::collation {
namespace {

std::string Chave(SortKeys& k, const std::string& texto) {
  std::string chave;
  k.Append(texto, chave);
  return chave;
}

struct Par {
  LetterCase caixa;
  std::string antes;
  std::string depois;
};
void PrintTo(const Par& p, std::ostream* os) {
  *os << (p.caixa == LetterCase::kIgnored ? "ignored: " : "counts: ") << p.antes << " < "
      << p.depois;
}

class Ordem : public ::testing::TestWithParam<Par> {};

TEST_P(Ordem, FirstComesBeforeSecond) {
  auto keys = OpenNameOrder(GetParam().caixa);
  ASSERT_TRUE(keys) << keys.error().message;
  EXPECT_LT(Chave(**keys, GetParam().antes), Chave(**keys, GetParam().depois));
}

constexpr auto kSem = LetterCase::kIgnored;
constexpr auto kCom = LetterCase::kCounts;

INSTANTIATE_TEST_SUITE_P(
    Pares, Ordem,
    ::testing::Values(
        // Accented letters sit beside their base letters.
        Par{kSem, "ação", "acordo"}, Par{kSem, "abacaxi", "ação"}, Par{kSem, "ebano", "Éden"},
        Par{kSem, "e", "É"}, Par{kSem, "É", "f"}, Par{kSem, "cafe", "café"},
        Par{kSem, "café", "cafeteira"}, Par{kSem, "Ñandu", "nb"},
        // Letter case does not count, except to order names otherwise equal.
        Par{kSem, "abc", "ABD"}, Par{kSem, "ABC", "abd"}, Par{kSem, "Ação", "ação"},
        Par{kSem, "NF000002.xml", "nf000003.XML"},
        // Hyphens and apostrophes weigh less than letters.
        // (Between names equal but for them: ordem_hifen_test.cpp.)
        Par{kSem, "coa", "co-z"}, Par{kSem, "coop", "cooperar"}, Par{kSem, "co-op", "cooperar"},
        Par{kSem, "davi", "d'avila"}, Par{kSem, "d'avila", "davim"},
        // Blanks and punctuation, then digits, then letters.
        Par{kSem, "a b", "a.txt"}, Par{kSem, "a.txt", "ab"}, Par{kSem, "_x", "1a"},
        Par{kSem, "1a", "a"}, Par{kSem, ".", ".."}, Par{kSem, "..", "a"},
        Par{kSem, "10", "9"},  // digits one by one, no numeric order
        // Where case counts, small letters come first.
        Par{kCom, "a", "A"}, Par{kCom, "A", "b"}, Par{kCom, "ação", "Ação"},
        Par{kCom, "Ação", "acordo"}));

TEST(Chaves, EqualOnlyForEqualTexts) {
  auto keys = OpenNameOrder(kSem);
  ASSERT_TRUE(keys);
  EXPECT_EQ(Chave(**keys, "Nota.xml"), Chave(**keys, "Nota.xml"));
  EXPECT_NE(Chave(**keys, "Nota.xml"), Chave(**keys, "NOTA.XML"));
  EXPECT_NE(Chave(**keys, "co-op"), Chave(**keys, "coop"));
  // Invalid UTF-8 has a key of its own, ordered among the others.
  EXPECT_NE(Chave(**keys, "\xff"), Chave(**keys, "\xfe"));
  EXPECT_LT(Chave(**keys, "a\xff"), Chave(**keys, "b"));
}

}  // namespace
}  // namespace kurno::collation

namespace kurno {
namespace {

// Local time is UTC: set here on Linux; on Windows the process's zone from
// its start (the scripts run wine with TZ=UTC0), only checked.
class Carimbo : public ::testing::Test {
 protected:
  void SetUp() override {
    tz_.emplace("TZ", "UTC0");
    tzset();
    ASSERT_EQ(ToLocalTime(0).utcOffsetSeconds, 0) << "local time must be UTC (TZ=UTC0)";
  }
  void TearDown() override {
    tz_.reset();
    tzset();
  }
  std::optional<kurno::testing::ScopedEnv> tz_;
};

std::time_t Utc(int ano, int mes, int dia, int h, int m, int s) {
  using namespace std::chrono;
  const sys_days d{year{ano} / mes / dia};
  return system_clock::to_time_t(d + hours{h} + minutes{m} + seconds{s});
}

TEST_F(Carimbo, SecondsInStepsOfTwoInLocalTime) {
  const auto s = ToDosStamp(Utc(2026, 3, 5, 10, 0, 1));
  ASSERT_TRUE(s);
  EXPECT_EQ((std::vector<int>{s->year, s->month, s->day, s->hour, s->minute, s->second}),
            (std::vector<int>{2026, 3, 5, 10, 0, 0}));
  EXPECT_EQ(ToDosStamp(Utc(2026, 3, 5, 10, 0, 59))->second, 58);
}

TEST_F(Carimbo, OnlyTheYearsTheStampHolds) {
  EXPECT_FALSE(ToDosStamp(Utc(1979, 12, 31, 23, 59, 59)));
  EXPECT_TRUE(ToDosStamp(Utc(1980, 1, 1, 0, 0, 0)));
  EXPECT_TRUE(ToDosStamp(Utc(2107, 12, 31, 23, 59, 58)));
  EXPECT_FALSE(ToDosStamp(Utc(2108, 1, 1, 0, 0, 0)));
}

TEST_F(Carimbo, PackedValuesFollowTime) {
  const std::time_t momentos[] = {Utc(1980, 1, 1, 0, 0, 0),     Utc(1999, 12, 31, 23, 59, 58),
                                  Utc(2000, 1, 1, 0, 0, 0),     Utc(2026, 3, 5, 10, 0, 0),
                                  Utc(2026, 3, 5, 10, 0, 2),    Utc(2026, 3, 5, 10, 1, 0),
                                  Utc(2107, 12, 31, 23, 59, 58)};
  for (size_t i = 1; i < std::size(momentos); ++i) {
    EXPECT_LT(ToDosStamp(momentos[i - 1])->Packed(), ToDosStamp(momentos[i])->Packed()) << i;
  }
}

}  // namespace
}  // namespace kurno
