#pragma once
#include <ctime>

// The machine's local time, from the time-zone rules the C library applies.
// Safe to call from any thread: nothing is shared between calls.
namespace kurno {

struct LocalTime {
  std::tm tm{};               // the broken-down local time
  bool daylight = false;      // daylight-saving time is in force at that moment
  long utcOffsetSeconds = 0;  // local time minus UTC, daylight saving included
};

// The local time at `when` (seconds since the epoch).
LocalTime ToLocalTime(std::time_t when);

}  // namespace kurno
