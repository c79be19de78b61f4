/*
 * Checks the mapping between file names, which can hold any bytes, and UTF-16 text. A byte that is
 * not part of valid UTF-8 becomes U+F800 plus its value, so 0xFF gives U+F8FF.
 */
#include "file/file_name.h"

#include <random>

#include <gtest/gtest.h>

namespace File {
namespace {

TEST(FileName, EscapesWhatIsNotUtf8) {
  // A real U+F8FF is escaped byte by byte, as it would otherwise turn back into the single byte
  // 0xFF.
  const std::pair<std::string, Common::String> cases[] = {
      {"", u""},
      {"fo\xFFo", u"fo\uF8FFo"},
      {"\u00E9\U0001F600", u"\u00E9\U0001F600"},
      {"\xE2\x82x", u"\uF8E2\uF882x"},          // Cut short.
      {"\xC0\xAF", u"\uF8C0\uF8AF"},            // An overlong '/'.
      {"\xED\xA0\x80", u"\uF8ED\uF8A0\uF880"},  // A surrogate.
      {"\xEF\xA3\xBF", u"\uF8EF\uF8A3\uF8BF"},  // A real U+F8FF.
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(ConvertFileNameToString(bytes), text);
    EXPECT_EQ(ConvertStringToFileName(text), bytes);
  }
  EXPECT_EQ(ConvertStringToFileName(u"a\xD800"), "");
}

TEST(FileName, AnyBytesSurviveTheRoundTrip) {
  constexpr std::string_view kAlphabet = "a\x80\x90\xA2\xA3\xBF\xC2\xE0\xED\xEF\xF0\xF4\xFF";
  // The fixed seed gives the same names in each run.
  std::mt19937 random(1);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes(random() % 8, ' ');
    for (char& byte : bytes) byte = kAlphabet[random() % kAlphabet.size()];
    ASSERT_EQ(ConvertStringToFileName(ConvertFileNameToString(bytes)), bytes);
  }
}

}  // namespace
}  // namespace File
