#include "common/time/time_format.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "common/text/strings.h"
#include "common/text/utf8.h"

namespace Common {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;
// The first year of the calendar of a time stamp.
constexpr int kFirstStampYear = 1400;

// How much of ISO 8601 a reading takes. Each takes the extended form that a time stamp is written
// in: "YYYY-MM-DD", "hh:mm:ss" with a fraction of one digit or more after ".", and "Z".
enum class Forms {
  kStamp,  // That form alone: the date, then optionally "T", the time and "Z".
  kAny,    // Also the basic form, two digits of the year, a blank for "T", and an offset.
};

class Scanner {
 public:
  explicit Scanner(StringView text) : rest_(text) {}

  bool AtEnd() const { return rest_.empty(); }

  bool Take(char16_t unit) {
    if (!rest_.starts_with(unit)) return false;
    rest_.remove_prefix(1);
    return true;
  }

  // Exactly that many digits, whose value is at most `most`.
  bool TakeNumber(std::size_t digits, int most, int& out) {
    if (rest_.size() < digits) return false;
    int value = 0;
    for (const char16_t unit : rest_.substr(0, digits)) {
      if (!IsAsciiDigit(unit)) return false;
      value = value * 10 + (unit - u'0');
    }
    rest_.remove_prefix(digits);
    out = value;
    return value <= most;
  }

 private:
  StringView rest_;
};

struct Fields {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int nanoseconds = 0;
  std::optional<int> offsetMinutes;  // None for local time.
};

bool ParseDate(StringView text, Forms forms, Fields& out) {
  const bool extended = text.size() == 10 && text[4] == u'-' && text[7] == u'-';
  if (!extended && (forms == Forms::kStamp || (text.size() != 6 && text.size() != 8))) return false;
  String digits(text);
  std::erase(digits, u'-');
  if (digits.size() != 6 && digits.size() != 8) return false;

  Scanner in(digits);
  if (!in.TakeNumber(digits.size() - 4, 9999, out.year) || !in.TakeNumber(2, 12, out.month) ||
      !in.TakeNumber(2, 31, out.day)) {
    return false;
  }
  if (digits.size() == 6) out.year += out.year < 69 ? 2000 : 1900;
  return (std::chrono::year(out.year) / out.month / out.day).ok();
}

// Digits past the ninth are read and add nothing.
bool ParseFraction(Scanner& in, int& nanoseconds) {
  constexpr int kFirstWeight = kNanosecondsPerSecond / 10;
  int weight = kFirstWeight;
  for (int digit = 0; in.TakeNumber(1, 9, digit); weight /= 10) nanoseconds += digit * weight;
  return weight != kFirstWeight;
}

bool ParseTime(StringView text, Forms forms, Fields& out) {
  Scanner in(text);
  if (!in.TakeNumber(2, 23, out.hour)) return false;
  const bool extended = in.Take(u':');
  const auto separator = [&] { return !extended || in.Take(u':'); };
  if (!in.TakeNumber(2, 59, out.minute) || !separator() || !in.TakeNumber(2, 59, out.second)) {
    return false;
  }
  if (in.Take(u'.') && !ParseFraction(in, out.nanoseconds)) return false;

  if (in.Take(u'Z')) {
    out.offsetMinutes = 0;
  } else if (const bool east = in.Take(u'+'); forms == Forms::kAny && (east || in.Take(u'-'))) {
    int hours = 0;
    int minutes = 0;
    if (!in.TakeNumber(2, 14, hours) || !separator() || !in.TakeNumber(2, 59, minutes)) {
      return false;
    }
    out.offsetMinutes = (hours * 60 + minutes) * (east ? 1 : -1);
  }
  return in.AtEnd();
}

bool ParseDateAndTime(StringView text, Forms forms, Fields& out) {
  const std::size_t separator = text.find_first_of(forms == Forms::kStamp ? u"T" : u"T ");
  if (forms == Forms::kStamp && separator == StringView::npos) return ParseDate(text, forms, out);
  if (separator != 8 && separator != 10) return false;
  const StringView date = text.substr(0, separator);
  const StringView time = text.substr(separator + 1);
  // Both halves must be basic or both extended.
  return (date.find(u'-') == StringView::npos) == (time.find(u':') == StringView::npos) &&
         ParseDate(date, forms, out) && ParseTime(time, forms, out);
}

DateTime ToLocalTime(const Fields& fields) {
  DateTime time(fields.offsetMinutes ? DateTime::Kind::Utc : DateTime::Kind::Local);
  // Milliseconds, as a time format writes them.
  constexpr std::int64_t kPerMillisecond = 1'000'000;
  time.Set(fields.year, fields.month, fields.day, fields.hour,
           fields.minute - fields.offsetMinutes.value_or(0), fields.second,
           fields.nanoseconds / kPerMillisecond * kPerMillisecond);
  return {DateTime::Kind::Local, time.GetSecondsSinceEpoch(), time.GetNanoseconds()};
}

[[gnu::format(printf, 2, 3)]] void Append(std::string& out, const char* format, ...) {
  char text[48];
  std::va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  out += text;
}

class TimeFormatISO final : public TimeFormat {
 public:
  TimeFormatISO(TimePart part, ZoneMode zone, bool milliseconds)
      : part_(part), zone_(zone), milliseconds_(milliseconds) {}

  std::uint32_t Format(const DateTime& time, String& out) const override {
    std::string text;
    if (time.IsValid() && part_ != TimePart::Time) {
      Append(text, "%4d-%02d-%02d", time.GetYear(), time.GetMonth(), time.GetDay());
    }
    if (time.IsValid() && part_ != TimePart::Date) {
      if (!text.empty()) text += 'T';
      AppendTime(text, time);
    }
    out = WidenToString(text);
    return out.size();
  }

  std::uint32_t Parse(const String& text, DateTime& out) const override {
    const auto parse = part_ == TimePart::Date   ? ParseDate
                       : part_ == TimePart::Time ? ParseTime
                                                 : ParseDateAndTime;
    Fields fields;
    out = parse(text, Forms::kAny, fields) ? ToLocalTime(fields) : DateTime();
    return out.IsValid() ? 0 : kParseFailed;
  }

 private:
  void AppendTime(std::string& text, const DateTime& time) const {
    Append(text, "%02d:%02d:%02d", time.GetHour(), time.GetMinute(), time.GetSecond());
    if (milliseconds_) Append(text, ".%03d", time.GetMilliseconds());
    if (zone_ == ZoneMode::None) return;

    const int offset = time.GetUtcOffsetMinutes();
    if (offset == 0) {
      text += 'Z';
    } else {
      Append(text, "%c%02d:%02d", offset > 0 ? '+' : '-', std::abs(offset) / 60,
             std::abs(offset) % 60);
    }
  }

  TimePart part_;
  ZoneMode zone_;
  bool milliseconds_;
};

}  // namespace

std::unique_ptr<TimeFormat> CreateTimeFormatISO(TimePart part, ZoneMode zone, bool milliseconds) {
  return std::make_unique<TimeFormatISO>(part, zone, milliseconds);
}

std::uint64_t ParseIsoTime(const std::string& text) {
  Fields fields;
  if (!ParseDateAndTime(WidenToString(text), Forms::kStamp, fields) ||
      fields.year < kFirstStampYear) {
    throw std::invalid_argument("'" + text + "' is not an ISO 8601 time");
  }
  namespace Chrono = std::chrono;
  const std::int64_t days = Chrono::sys_days(Chrono::year(fields.year) / fields.month / fields.day)
                                .time_since_epoch()
                                .count();
  const std::int64_t seconds =
      days * kSecondsPerDay + (fields.hour * 60 + fields.minute) * 60 + fields.second;
  return static_cast<std::uint64_t>(seconds) * kNanosecondsPerSecond +
         static_cast<std::uint64_t>(fields.nanoseconds);
}

}  // namespace Common
