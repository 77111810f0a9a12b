#pragma once
#include <string>

// Dates of the mail header (RFC 5322 section 3.3).
namespace kurno::mime {

// A local date and time; all zero means "not set".
struct TMailDateTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;

  bool IsSet() const { return year != 0 || month != 0 || day != 0; }
  bool operator==(const TMailDateTime&) const = default;
};

// The local date and time now.
TMailDateTime LocalNow();

// "Fri, 7 Mar 2025 09:05:03 -0300": English day and month names whatever the
// system's language, the local time as it stands, and the zone offset in
// force now.
std::string FormatMailDate(const TMailDateTime& t);
// The same with a given zone offset in minutes east of UTC.
std::string FormatMailDate(const TMailDateTime& t, int zoneMinutes);

// The offset of local time from UTC now, daylight saving included: "-0300",
// "+0000", "+0530".
std::string FormatZoneOffset();
std::string FormatZoneOffset(int zoneMinutes);
// That offset in minutes east of UTC.
int LocalZoneMinutes();

}  // namespace kurno::mime
