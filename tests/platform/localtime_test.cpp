#include "platform/localtime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kurno {
namespace {

struct ZoneCase {
  const char* tz;  // a POSIX TZ rule, so the test needs no zone files
  std::time_t when;
  int year, month, day, hour, minute;
  bool daylight;
  long offset;
};

void PrintTo(const ZoneCase& c, std::ostream* os) {
  *os << c.tz << " @" << c.when;
}

// Sets TZ for one test and puts the previous value back.
class LocalTimeTest : public ::testing::TestWithParam<ZoneCase> {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", GetParam().tz, 1);
    tzset();
  }
  void TearDown() override {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST_P(LocalTimeTest, FieldsAndDaylightSaving) {
  const ZoneCase& c = GetParam();
  const LocalTime t = ToLocalTime(c.when);
  EXPECT_EQ(t.tm.tm_year + 1900, c.year);
  EXPECT_EQ(t.tm.tm_mon + 1, c.month);
  EXPECT_EQ(t.tm.tm_mday, c.day);
  EXPECT_EQ(t.tm.tm_hour, c.hour);
  EXPECT_EQ(t.tm.tm_min, c.minute);
  EXPECT_EQ(t.daylight, c.daylight);
  EXPECT_EQ(t.utcOffsetSeconds, c.offset);
}

// 1720000000 is 2024-07-03 09:46:40 UTC; 1704067200 is 2024-01-01 00:00 UTC.
INSTANTIATE_TEST_SUITE_P(
    Zones, LocalTimeTest,
    ::testing::Values(
        ZoneCase{"UTC0", 1720000000, 2024, 7, 3, 9, 46, false, 0},
        ZoneCase{"<-03>3", 1720000000, 2024, 7, 3, 6, 46, false, -3 * 3600},
        ZoneCase{"EST5EDT,M3.2.0,M11.1.0", 1720000000, 2024, 7, 3, 5, 46, true, -4 * 3600},
        ZoneCase{"EST5EDT,M3.2.0,M11.1.0", 1704067200, 2023, 12, 31, 19, 0, false, -5 * 3600},
        // Southern summer: daylight saving from October to February.
        ZoneCase{"<-03>3<-02>,M10.3.0/0,M2.3.0/0", 1704067200, 2023, 12, 31, 22, 0, true,
                 -2 * 3600}));

}  // namespace
}  // namespace kurno
