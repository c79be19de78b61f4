// Points in time as ISO 8601 text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/text/string.h"
#include "common/time/date_time.h"

namespace Common {

// Immutable after construction, so any thread may use it.
class TimeFormat {
 public:
  static constexpr std::uint32_t kParseFailed = 0xFFFFFFFF;

  // Returns the length of the text, which is empty for the invalid value.
  virtual std::uint32_t Format(const DateTime& time, String& out) const = 0;
  // 0 and a local time, or kParseFailed and the invalid value.
  virtual std::uint32_t Parse(const String& text, DateTime& out) const = 0;
  virtual ~TimeFormat() = default;
};

enum class TimePart : std::uint32_t { Date, Time, DateAndTime };
enum class ZoneMode : std::uint32_t { Designator, None };

// Writes the extended form, such as "2024-03-05T07:08:09.010Z"; reads it and the basic form.
std::unique_ptr<TimeFormat> CreateTimeFormatISO(TimePart part, ZoneMode zone, bool milliseconds);

// Reads a UTC time stamp such as "2020-01-01T00:00:00.5Z" into nanoseconds since 1970, modulo 2^64:
// a day of the Gregorian calendar from 1400 to 9999 as "YYYY-MM-DD", then optionally a time of day
// as "Thh:mm:ss", a fraction of one digit or more after ".", and "Z". Throws a std::exception for
// any other text.
std::uint64_t ParseIsoTime(const std::string& text);

}  // namespace Common
