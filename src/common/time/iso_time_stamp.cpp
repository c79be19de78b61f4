// ParseIsoTime, apart from the other formats because Boost.Date_Time is slow to compile.

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "common/text/strings.h"
#include "common/time/time_format.h"

namespace Common {
namespace {

constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;

// Boost keeps microseconds only, so the fraction is read here.
std::uint64_t FractionInNanoseconds(std::string_view digits) {
  std::uint64_t nanoseconds = 0;
  std::uint64_t weight = kNanosecondsPerSecond;
  for (const char digit : digits) {
    if (!IsAsciiDigit(digit)) break;
    weight /= 10;
    nanoseconds += (digit - '0') * weight;
  }
  return nanoseconds;
}

// Whether `text` begins with `count` digits that read as a number below `end`.
bool TakeNumber(std::string_view& text, std::size_t count, int end) {
  if (text.size() < count) return false;
  int number = 0;
  for (const char digit : text.substr(0, count)) {
    if (!IsAsciiDigit(digit)) return false;
    number = number * 10 + (digit - '0');
  }
  text.remove_prefix(count);
  return number < end;
}

bool Take(std::string_view& text, char c) {
  if (!text.starts_with(c)) return false;
  text.remove_prefix(1);
  return true;
}

// "YYYY-MM-DD", then optionally "Thh:mm:ss", with a fraction of one digit or more after "." and a
// "Z" if any. Boost reads much else, some of it as another time: "20240101" as the first of
// October, "T24:00:00" as the next day, "+02:00" as UTC.
bool HasTheForm(std::string_view text) {
  constexpr int kAny = 10'000;
  if (!(TakeNumber(text, 4, kAny) && Take(text, '-') && TakeNumber(text, 2, kAny) &&
        Take(text, '-') && TakeNumber(text, 2, kAny))) {
    return false;
  }
  if (text.empty()) return true;
  if (!(Take(text, 'T') && TakeNumber(text, 2, 24) && Take(text, ':') && TakeNumber(text, 2, 60) &&
        Take(text, ':') && TakeNumber(text, 2, 60))) {
    return false;
  }
  if (Take(text, '.')) {
    const std::size_t digits =
        std::ranges::find_if_not(text, [](char c) { return IsAsciiDigit(c); }) - text.begin();
    if (digits == 0) return false;
    text.remove_prefix(digits);
  }
  return text.empty() || text == "Z";
}

}  // namespace

std::uint64_t ParseIsoTime(const std::string& text) {
  namespace Posix = boost::posix_time;
  if (!HasTheForm(text)) throw std::invalid_argument("'" + text + "' is not an ISO 8601 time");
  const std::size_t point = text.find('.');

  auto* facet = new Posix::time_input_facet("%Y-%m-%dT%H:%M:%S%F%QZ");  // The locale owns it.
  facet->time_duration_format("%O:%M:%S%F");
  std::istringstream stream(text.substr(0, point));
  stream.imbue(std::locale(std::locale::classic(), facet));
  Posix::ptime time(boost::date_time::not_a_date_time);
  stream >> time;
  if (time.is_special()) throw std::invalid_argument("'" + text + "' is not an ISO 8601 time");

  const std::uint64_t seconds = (time - Posix::from_time_t(0)).total_seconds();
  return seconds * kNanosecondsPerSecond +
         (point != std::string::npos ? FractionInNanoseconds(text.c_str() + point + 1) : 0);
}

}  // namespace Common
