/*
 * Formats RFC 5322 header dates. LocalNow and LocalZoneMinutes read the local clock through
 * ToLocalTime. FormatZoneOffset turns minutes east of UTC into a signed four-digit zone, and
 * FormatMailDate joins a TMailDateTime with that zone. The weekday comes from std::chrono's civil
 * calendar, not from the fields. The one-argument forms use the offset in force at the moment of
 * the call, whatever date is being formatted.
 */
#include "mail/mime/maildate.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/localtime.h"

namespace kurno::mime {
namespace {

constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

TMailDateTime LocalNow() {
  const std::tm local = ToLocalTime(std::time(nullptr)).tm;
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

int LocalZoneMinutes() {
  return static_cast<int>(ToLocalTime(std::time(nullptr)).utcOffsetSeconds / 60);
}

std::string FormatZoneOffset(int zoneMinutes) {
  // The sign comes from the argument and the digits from its magnitude: -330 gives a = 330, hours
  // 5 and minutes 30, so the text is "-0530".
  const int a = std::abs(zoneMinutes);
  char text[16];
  std::snprintf(text, sizeof text, "%c%02d%02d", zoneMinutes >= 0 ? '+' : '-', a / 60 % 100,
                a % 60);
  return text;
}

std::string FormatZoneOffset() {
  return FormatZoneOffset(LocalZoneMinutes());
}

std::string FormatMailDate(const TMailDateTime& t, int zoneMinutes) {
  using namespace std::chrono;
  const year_month_day ymd{year{t.year}, month{static_cast<unsigned>(t.month)},
                           day{static_cast<unsigned>(t.day)}};
  // An impossible date still gets a day name rather than an index past the table.
  const unsigned wd = ymd.ok() ? weekday(sys_days(ymd)).c_encoding() : 0;
  // A month outside 1..12 is printed as "Jan", so the table index stays in range.
  const int m = t.month >= 1 && t.month <= 12 ? t.month - 1 : 0;
  char text[96];
  std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d %s", kDayNames[wd], t.day,
                kMonthNames[m], t.year, t.hour, t.minute, t.second,
                FormatZoneOffset(zoneMinutes).c_str());
  return text;
}

std::string FormatMailDate(const TMailDateTime& t) {
  return FormatMailDate(t, LocalZoneMinutes());
}

}  // namespace kurno::mime
