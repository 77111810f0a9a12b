#include <windows.h>

#include "platform/localtime.h"

namespace kurno {
namespace {

constexpr long long kEpochDifference = 11644473600LL;  // 1601-01-01 to 1970-01-01, seconds
constexpr long long kTicksPerSecond = 10000000LL;      // FILETIME counts 100 ns

long long Ticks(const FILETIME& ft) {
  return static_cast<long long>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
}

int DayOfYear(const SYSTEMTIME& st) {
  static constexpr int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const int y = st.wYear;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return kBefore[st.wMonth - 1] + st.wDay - 1 + (leap && st.wMonth > 2 ? 1 : 0);
}

}  // namespace

// The system's time-zone rules, with the rules of the year in question (the
// dynamic information), not only this year's.
LocalTime ToLocalTime(std::time_t when) {
  LocalTime t;
  const long long seconds = static_cast<long long>(when) + kEpochDifference;
  if (seconds < 0) return t;
  const long long ticks = seconds * kTicksPerSecond;
  FILETIME ft{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc;
  SYSTEMTIME local;
  DYNAMIC_TIME_ZONE_INFORMATION zone;
  if (GetDynamicTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return t;
  if (!FileTimeToSystemTime(&ft, &utc)) return t;
  // The year's rules, then the plain conversion: the same as
  // SystemTimeToTzSpecificLocalTimeEx, which wine does not have.
  TIME_ZONE_INFORMATION rules;
  if (!GetTimeZoneInformationForYear(utc.wYear, &zone, &rules) ||
      !SystemTimeToTzSpecificLocalTime(&rules, &utc, &local)) {
    return t;
  }
  FILETIME localFt;
  if (!SystemTimeToFileTime(&local, &localFt)) return t;
  t.utcOffsetSeconds = static_cast<long>((Ticks(localFt) - ticks) / kTicksPerSecond);

  TIME_ZONE_INFORMATION year;
  if (GetTimeZoneInformationForYear(local.wYear, &zone, &year) && year.DaylightDate.wMonth != 0 &&
      year.DaylightBias != year.StandardBias) {
    t.daylight = t.utcOffsetSeconds == -(year.Bias + year.DaylightBias) * 60L;
  }
  t.tm.tm_year = local.wYear - 1900;
  t.tm.tm_mon = local.wMonth - 1;
  t.tm.tm_mday = local.wDay;
  t.tm.tm_hour = local.wHour;
  t.tm.tm_min = local.wMinute;
  t.tm.tm_sec = local.wSecond;
  t.tm.tm_wday = local.wDayOfWeek;
  t.tm.tm_yday = DayOfYear(local);
  t.tm.tm_isdst = t.daylight ? 1 : 0;
  return t;
}

}  // namespace kurno
