/*
 * Checks date arithmetic, ISO formatting and parsing, and the conversion of a stamp to nanoseconds
 * since 1970. DateTime values are mostly compared as text: a helper formats them to milliseconds
 * with their zone, and an invalid time gives the empty string, so one comparison covers value and
 * validity. Tests of local time pin the zone through the environment. The last test reads the same
 * stamps with both parsers and compares the instants.
 */
#include <limits>

#include <gtest/gtest.h>

#include "common/text/utf8.h"
#include "common/time/time_format.h"
#include "tests/support/capture.h"
#include "tests/support/environment.h"

namespace Common {
namespace {

using Kind = DateTime::Kind;

std::string Text(const DateTime& time) {
  String text;
  CreateTimeFormatISO(TimePart::DateAndTime, ZoneMode::Designator, true)->Format(time, text);
  return ConvertToUtf8(text);
}

class LocalTime : public testing::Test {
 protected:
  // The C library keeps its own copy of the zone, so it must read TZ again after zone_ has set it;
  // members are constructed before SetUp runs.
  void SetUp() override { tzset(); }
  // POSIX offsets count westwards, so +5:30 means UTC-05:30. Summer time defaults to one hour
  // ahead, -04:30, and starts at 02:00 on the second Sunday in March.
  Testing::ScopedEnvironment zone_{"TZ", "STD+5:30DST,M3.2.0,M11.1.0"};
};

TEST(DateTime, ArithmeticCarriesAndStaysInRange) {
  DateTime time(Kind::Utc, 59, 700'000'123);
  time.AddMilliseconds(1500);
  EXPECT_EQ(Text(time), "1970-01-01T00:01:01.200Z");
  // 61.200000123 s less 61.201 s is -0.000999877 s, held as second -1 plus 999'000'123 ns: the
  // nanoseconds stay non-negative before 1970 too.
  time.AddMilliseconds(-61'201);
  EXPECT_EQ(Text(time), "1969-12-31T23:59:59.999Z");
  EXPECT_EQ(time.GetNanoseconds(), 999'000'123U);
  // Month 14 of 2023 carries to February 2024, a leap year, so day 29 stands. The nanoseconds
  // carry one second and leave .500.
  time.Set(2023, 14, 29, 0, 0, 0, 1'500'000'000);
  EXPECT_EQ(Text(time), "2024-02-29T00:00:01.500Z");

  EXPECT_EQ(Text(DateTime::MinValue()), "1601-01-01T00:00:00.000Z");
  // One second already leaves the range, and the largest step would overflow a plain 64-bit sum.
  // Both must end in an invalid time.
  for (const std::int64_t step : {std::int64_t{1}, std::numeric_limits<std::int64_t>::max()}) {
    time = DateTime::MaxValue();
    time.AddSeconds(step);
    EXPECT_EQ(Text(time), "");
  }
  // The loop leaves the time invalid, and an invalid time orders before the earliest valid one.
  EXPECT_EQ(DateTime::Compare(time, DateTime::MinValue()), -1);
}

TEST(DateTime, DifferenceOfAnInvalidValueIsReportedAndZero) {
  const Testing::AssertionCapture assertions;
  EXPECT_EQ(DateTime::DifferenceMs(DateTime(), DateTime::NowUtc()), 0);
  EXPECT_EQ(assertions.Reports().size(), 1U);
}

TEST_F(LocalTime, ParsesBothFormsIntoLocalTime) {
  // Two-digit years fall in either century: 99 is 1999, 68 is 2068. A time alone lands on
  // 1970-01-01. A stamp with a zone is converted: 06:04:05Z less 5:30 is 00:34:05. Mixing the
  // compact and the extended form, as in 10:2030, is refused.
  const std::tuple<TimePart, StringView, const char*> kCases[] = {
      {TimePart::Date, u"990102", "1999-01-02T00:00:00.000-05:30"},
      {TimePart::Date, u"68-01-02", "2068-01-02T00:00:00.000-05:30"},
      {TimePart::Date, u"2023-02-29", ""},
      {TimePart::Time, u"10:20:30.4", "1970-01-01T10:20:30.400-05:30"},
      {TimePart::Time, u"10:2030", ""},
      {TimePart::DateAndTime, u"20230102T060405.12345Z", "2023-01-02T00:34:05.123-05:30"},
      // Either side of the change to summer time.
      {TimePart::DateAndTime, u"2023-03-12 09:29:59+02:00", "2023-03-12T01:59:59.000-05:30"},
      {TimePart::DateAndTime, u"2023-03-12T07:30:00Z", "2023-03-12T03:00:00.000-04:30"},
      {TimePart::DateAndTime, u"2023-01-02T03:04", ""},
      {TimePart::DateAndTime, u"2023-01-02T030405", ""},
      {TimePart::DateAndTime, u"2023-01-02T03:04:05+15:00", ""},
  };
  for (const auto& [part, text, expected] : kCases) {
    // Starts valid, so an empty text afterwards shows that the failed parse itself made it
    // invalid.
    DateTime time = DateTime::Now();
    const std::uint32_t result =
        CreateTimeFormatISO(part, ZoneMode::None, false)->Parse(String(text), time);
    EXPECT_EQ(Text(time), expected) << ConvertToUtf8(text);
    EXPECT_EQ(result == 0, time.IsValid());
  }
}

TEST(ParseIsoTime, KeepsNanosecondsAndThrowsOnOtherText) {
  // Fraction digits past the ninth are cut, not rounded, and a stamp without Z counts as UTC.
  EXPECT_EQ(ParseIsoTime("2020-01-01T00:00:00Z"), 1577836800'000000000U);
  EXPECT_EQ(ParseIsoTime("2020-01-01T00:00:00.5Z"), 1577836800'500000000U);
  EXPECT_EQ(ParseIsoTime("2020-01-01T00:00:01.123456789012Z"), 1577836801'123456789U);
  EXPECT_EQ(ParseIsoTime("2020-01-01"), 1577836800'000000000U);
  EXPECT_EQ(ParseIsoTime("2020-01-01T23:59:59"), 1577923199'000000000U);
  EXPECT_EQ(ParseIsoTime("2016-02-29T00:00:00Z"), 1456704000'000000000U);
  // Each text that Boost would read, some of them as another time.
  for (const char* text : {"",
                           "yesterday",
                           "2020-13-01T00:00:00Z",
                           "1399-12-31",
                           "1200-02-29",
                           "2023-02-29",
                           "20200101",
                           "2020-1-01",
                           "2020-01-1",
                           " 2020-01-01",
                           "2020-01-01Z",
                           "2020-01-01x",
                           "2020/01/01",
                           "2020-01-01T",
                           "2020-01-01T00",
                           "2020-01-01T00:00Z",
                           "2020-01-01 00:00:00Z",
                           "2020-01-01t00:00:00Z",
                           "2020-01-01T00:00:00z",
                           "2020-01-01T24:00:00Z",
                           "2020-01-01T00:60:00Z",
                           "2020-01-01T00:00:60Z",
                           "2020-01-01T00:00:00+02:00",
                           "2020-01-01T00:00:00.Z",
                           "2020-01-01T00:00:00.5ZZ",
                           "2020-01-01T00:00:00Zx"}) {
    EXPECT_THROW(ParseIsoTime(text), std::exception) << text;
  }
}

// One reader reads both: a stamp that the time format takes too, to the millisecond that it keeps,
// is the same instant to either, modulo 2^64 nanoseconds.
TEST(ParseIsoTime, ReadsAStampAsTheTimeFormatReadsIt) {
  const auto format = CreateTimeFormatISO(TimePart::DateAndTime, ZoneMode::Designator, true);
  for (const char* text : {"2020-01-01T00:00:00Z", "1601-01-01T00:00:00.5Z",
                           "2016-02-29T23:59:59.999Z", "9999-12-31T23:59:59.12Z"}) {
    DateTime time;
    ASSERT_EQ(format->Parse(WidenToString(text), time), 0U) << text;
    // The cast comes before the multiplication because 1601 has negative seconds and its
    // nanoseconds do not fit 64 signed bits; unsigned arithmetic wraps by definition, as the
    // expected value must.
    EXPECT_EQ(ParseIsoTime(text),
              static_cast<std::uint64_t>(time.GetSecondsSinceEpoch()) * 1'000'000'000 +
                  time.GetNanoseconds())
        << text;
  }
}

}  // namespace
}  // namespace Common
