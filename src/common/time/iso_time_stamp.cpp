// ParseIsoTime, apart from the other formats because Boost.Date_Time is slow to compile.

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

}  // namespace

std::uint64_t ParseIsoTime(const std::string& text) {
  namespace Posix = boost::posix_time;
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
