#pragma once

#include <cstdint>
#include <ctime>
#include <limits>

namespace Common {

// A point in time from 1601 to the year 29,229,671, with its calendar fields in local time or UTC.
// What would leave that range gives the invalid value, whose use is reported as a failed assertion.
// A plain value, for any thread; Now reads the local time zone as the C library keeps it.
class DateTime {
 public:
  enum class Kind : std::int32_t { Local = 1, Utc = 2 };

  static constexpr std::int64_t kMinSeconds = -11644473600;
  static constexpr std::int64_t kMaxSeconds = 922337189107199;

  // The invalid value.
  explicit DateTime(Kind kind = Kind::Local) : kind_(kind) {}
  // `seconds` count from 1970-01-01T00:00:00Z.
  DateTime(Kind kind, std::int64_t seconds, std::uint32_t nanoseconds = 0);

  // To the millisecond.
  static DateTime Now();
  static DateTime NowUtc();
  static DateTime MinValue();
  static DateTime MaxValue();

  // Takes the fields in this value's kind; those out of their range carry over into the next.
  // `daylightSaving` is as tm_isdst.
  void Set(std::int64_t year, int month, int day, int hour, int minute, int second,
           std::int64_t nanoseconds = 0, int daylightSaving = -1);

  void AddSeconds(std::int64_t seconds);
  void AddMilliseconds(std::int64_t milliseconds);

  bool IsValid() const { return seconds_ != kInvalid; }
  Kind GetKind() const { return kind_; }
  std::int64_t GetSecondsSinceEpoch() const { return seconds_; }
  std::uint32_t GetNanoseconds() const { return nanoseconds_; }

  int GetMilliseconds() const;
  int GetSecond() const { return Fields().tm_sec; }
  int GetMinute() const { return Fields().tm_min; }
  int GetHour() const { return Fields().tm_hour; }
  int GetDay() const { return Fields().tm_mday; }
  int GetMonth() const { return Fields().tm_mon + 1; }
  int GetYear() const { return Fields().tm_year + 1900; }
  // Positive east of UTC.
  int GetUtcOffsetMinutes() const { return static_cast<int>(Fields().tm_gmtoff / 60); }

  // -1, 0 or 1. The kind does not matter, and the invalid value sorts first.
  static int Compare(const DateTime& a, const DateTime& b);
  // a - b; 0 when either is invalid.
  static std::int64_t DifferenceMs(const DateTime& a, const DateTime& b);

 private:
  static constexpr std::int64_t kInvalid = std::numeric_limits<std::int64_t>::min();

  const std::tm& Fields() const;
  void Add(std::int64_t seconds, std::int64_t nanoseconds);

  std::tm fields_{};
  std::int64_t seconds_ = kInvalid;
  std::uint32_t nanoseconds_ = 0;
  Kind kind_;
};

}  // namespace Common
