#pragma once
#include <cstdint>
#include <ctime>
#include <optional>

// The packed date-time stamp of the old file systems that the hosts' file
// dates still follow: local time, seconds in steps of two, years 1980 to
// 2107.
namespace kurno {

struct DosStamp {
  int year, month, day, hour, minute, second;
  // The stamp packed as the old file systems stored it; later stamps give
  // greater values.
  uint32_t Packed() const;
};

// The stamp of a moment, in the machine's local time, its seconds cut down
// to an even number. Nothing when the local date is outside the years the
// stamp can hold.
std::optional<DosStamp> ToDosStamp(std::time_t when);

}  // namespace kurno
