// TDM.Espera on the fake clock: the wait is counted in slices, never slept.
#include <gtest/gtest.h>

#include "platform/ui.h"
#include "runner/dm.h"
#include "support/fake_clock.h"

namespace kurno {
namespace {

struct CasoEspera {
  uint32_t inicio;  // where the tick count stands before the wait
  uint32_t ms;
  uint32_t fatias;
  uint64_t dormido;
};
void PrintTo(const CasoEspera& c, std::ostream* os) {
  *os << c.inicio << "+" << c.ms;
}

class Espera : public ::testing::TestWithParam<CasoEspera> {};

TEST_P(Espera, SleepsInSlicesOfAtMostTenMilliseconds) {
  FakeClock clock;
  ConsoleUi ui;  // nothing is shown
  TDM dm(ui, clock);
  clock.Sleep(GetParam().inicio);
  const uint32_t antes = clock.sleeps();
  dm.Espera(GetParam().ms);
  EXPECT_EQ(clock.sleeps() - antes, GetParam().fatias);
  EXPECT_EQ(clock.sleptMs() - GetParam().inicio, GetParam().dormido);
  // Window messages are served at every pass, one more than the sleeps.
  EXPECT_EQ(clock.messagePasses(), GetParam().ms ? GetParam().fatias + 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Casos, Espera,
                         ::testing::Values(CasoEspera{0, 0, 0, 0},  // returns at once
                                           CasoEspera{0, 1, 1, 1}, CasoEspera{0, 10, 1, 10},
                                           CasoEspera{0, 25, 3, 25}, CasoEspera{0, 1000, 100, 1000},
                                           // across the wrap of the tick counter
                                           CasoEspera{0xFFFFFFFFu - 4, 20, 2, 20}));

}  // namespace
}  // namespace kurno
