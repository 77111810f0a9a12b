/*
 * Converts a moment into local-time stamp fields and packs them as a 32-bit value, with the date
 * in the high half.
 */
#include "platform/dos_time.h"

#include <algorithm>

#include "platform/localtime.h"

namespace kurno {

uint32_t DosStamp::Packed() const {
  const auto date = static_cast<uint32_t>(((year - 1980) << 9) | (month << 5) | day);
  const auto time = static_cast<uint32_t>((hour << 11) | (minute << 5) | (second / 2));
  return (date << 16) | time;
}

std::optional<DosStamp> ToDosStamp(std::time_t when) {
  const LocalTime t = ToLocalTime(when);
  const int year = t.tm.tm_year + 1900;
  // A failed conversion leaves the year at 1900, outside the range too.
  if (year < 1980 || year > 2107) return std::nullopt;
  // A leap second (tm_sec 60) is capped first, so 59 and 60 both give 58.
  return DosStamp{year,         t.tm.tm_mon + 1, t.tm.tm_mday,
                  t.tm.tm_hour, t.tm.tm_min,     std::min(t.tm.tm_sec, 59) / 2 * 2};
}

}  // namespace kurno
