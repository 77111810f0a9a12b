// The order of names for a Portuguese user, pinned as pairs that must come
// in this order, and the stamps of the dated listing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <ostream>
#include <string>

#include "platform/collation.h"
#include "platform/dos_time.h"
#include "runner/comandos/listagens_linhas.h"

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
        Par{kSem, "coa", "co-z"}, Par{kSem, "co-op", "coop"}, Par{kSem, "coop", "cooperar"},
        Par{kSem, "co-op", "cooperar"}, Par{kSem, "davi", "d'avila"},
        Par{kSem, "d'avila", "davila"}, Par{kSem, "d'avila", "davim"},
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

TEST(Chaves, OrderOfManyNamesIsTheOrderOfTheirPairs) {
  const std::vector<std::string> nomes = {"cooperar", "Éden", "acordo", "co-op", "ação",
                                          "ebano",    "coop", "1a",     "_x"};
  const auto ordem = comandos::listagem::OrdemDosNomes(nomes, kSem);
  std::vector<std::string> ordenados;
  for (size_t i : ordem) ordenados.push_back(nomes[i]);
  EXPECT_EQ(ordenados, (std::vector<std::string>{"_x", "1a", "ação", "acordo", "co-op", "coop",
                                                 "cooperar", "ebano", "Éden"}));
}

}  // namespace
}  // namespace kurno::collation

namespace kurno {
namespace {

class Carimbo : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    antes_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    setenv("TZ", "UTC0", 1);
    tzset();
  }
  void TearDown() override {
    if (antes_) {
      setenv("TZ", antes_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  std::optional<std::string> antes_;
};

std::time_t Utc(int ano, int mes, int dia, int h, int m, int s) {
  std::tm t{};
  t.tm_year = ano - 1900;
  t.tm_mon = mes - 1;
  t.tm_mday = dia;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  return timegm(&t);
}

TEST_F(Carimbo, SecondsInStepsOfTwoInLocalTime) {
  const auto s = ToDosStamp(Utc(2026, 3, 5, 10, 0, 1));
  ASSERT_TRUE(s);
  EXPECT_EQ((std::vector<int>{s->year, s->month, s->day, s->hour, s->minute, s->second}),
            (std::vector<int>{2026, 3, 5, 10, 0, 0}));
  EXPECT_EQ(ToDosStamp(Utc(2026, 3, 5, 10, 0, 59))->second, 58);
  // Another zone moves the hour.
  setenv("TZ", "BRT3", 1);
  tzset();
  EXPECT_EQ(ToDosStamp(Utc(2026, 3, 5, 10, 0, 0))->hour, 7);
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
