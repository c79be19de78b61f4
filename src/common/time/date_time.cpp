#include "common/time/date_time.h"

#include <chrono>
#include <compare>
#include <tuple>
#include <utility>

#include "common/diagnostics/assert.h"

namespace Common {
namespace {

constexpr std::int64_t kNanosecondsPerMillisecond = 1'000'000;
constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

DateTime ReadClock(DateTime::Kind kind) {
  using namespace std::chrono;
  DateTime now(kind, 0);
  now.AddMilliseconds(floor<milliseconds>(system_clock::now()).time_since_epoch().count());
  return now;
}

}  // namespace

DateTime::DateTime(Kind kind, std::int64_t seconds, std::uint32_t nanoseconds) : kind_(kind) {
  if (seconds < kMinSeconds || seconds > kMaxSeconds) return;
  const std::time_t time = seconds;
  std::tm fields{};
  if ((kind == Kind::Local ? localtime_r : gmtime_r)(&time, &fields) == nullptr) return;
  fields_ = fields;
  seconds_ = seconds;
  nanoseconds_ = nanoseconds;
}

DateTime DateTime::Now() { return ReadClock(Kind::Local); }

DateTime DateTime::NowUtc() { return ReadClock(Kind::Utc); }

DateTime DateTime::MinValue() { return {Kind::Utc, kMinSeconds}; }

DateTime DateTime::MaxValue() { return {Kind::Utc, kMaxSeconds, kNanosecondsPerSecond - 1}; }

void DateTime::Set(std::int64_t year, int month, int day, int hour, int minute, int second,
                   std::int64_t nanoseconds, int daylightSaving) {
  *this = DateTime(kind_);
  std::tm fields{.tm_sec = second,
                 .tm_min = minute,
                 .tm_hour = hour,
                 .tm_mday = day,
                 .tm_wday = -1,
                 .tm_isdst = daylightSaving};
  if (__builtin_sub_overflow(year, 1900, &fields.tm_year) ||
      __builtin_sub_overflow(month, 1, &fields.tm_mon)) {
    return;
  }
  // -1 is also a valid time; only success fills in the weekday.
  const std::time_t seconds = (kind_ == Kind::Local ? std::mktime : timegm)(&fields);
  if (fields.tm_wday == -1) return;
  seconds_ = seconds;
  Add(0, nanoseconds);
}

void DateTime::AddSeconds(std::int64_t seconds) {
  if (ZQM_VERIFY(IsValid())) Add(seconds, 0);
}

void DateTime::AddMilliseconds(std::int64_t milliseconds) {
  if (ZQM_VERIFY(IsValid())) {
    Add(milliseconds / 1000, milliseconds % 1000 * kNanosecondsPerMillisecond);
  }
}

int DateTime::GetMilliseconds() const {
  ZQM_ASSERT(IsValid());
  return static_cast<int>(nanoseconds_ / kNanosecondsPerMillisecond);
}

int DateTime::Compare(const DateTime& a, const DateTime& b) {
  const auto order = std::tie(a.seconds_, a.nanoseconds_) <=> std::tie(b.seconds_, b.nanoseconds_);
  return std::is_lt(order) ? -1 : static_cast<int>(std::is_gt(order));
}

std::int64_t DateTime::DifferenceMs(const DateTime& a, const DateTime& b) {
  const bool valid = a.IsValid() && b.IsValid();
  ZQM_ASSERT_AS(valid, "IsValid() && rhs.IsValid()");
  if (!valid) return 0;
  const std::int64_t nanoseconds = std::int64_t{a.nanoseconds_} - b.nanoseconds_;
  return (a.seconds_ - b.seconds_) * 1000 + nanoseconds / kNanosecondsPerMillisecond;
}

const std::tm& DateTime::Fields() const {
  ZQM_ASSERT(IsValid());
  return fields_;
}

void DateTime::Add(std::int64_t seconds, std::int64_t nanoseconds) {
  // One second is borrowed so that the fraction is never negative.
  const std::int64_t fraction =
      kNanosecondsPerSecond + nanoseconds_ + nanoseconds % kNanosecondsPerSecond;
  const std::int64_t carry =
      nanoseconds / kNanosecondsPerSecond + fraction / kNanosecondsPerSecond - 1;
  if (__builtin_add_overflow(seconds, seconds_ + carry, &seconds)) seconds = kInvalid;
  *this = DateTime(kind_, seconds, fraction % kNanosecondsPerSecond);
}

}  // namespace Common
