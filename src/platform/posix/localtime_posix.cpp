#include <time.h>

#include "platform/localtime.h"

namespace kurno {

LocalTime ToLocalTime(std::time_t when) {
  LocalTime t;
  // localtime_r, not localtime: the latter hands every caller one static
  // buffer, which a second thread (a window's, a mail delivery's) overwrites.
  if (::localtime_r(&when, &t.tm) == nullptr) return t;
  t.daylight = t.tm.tm_isdst > 0;
  t.utcOffsetSeconds = t.tm.tm_gmtoff;
  return t;
}

}  // namespace kurno
