#include "net/server_address.h"

#include <random>
#include <regex>

#include <gtest/gtest.h>

namespace Http {
namespace {

using Kind = ParsedAddress::Kind;

TEST(ServerAddress, IsTakenApartAndPutTogether) {
  const std::pair<const char*, ParsedAddress> cases[] = {
      {"https://u:p@h:8443/api",
       {Kind::Https, "h", 8443, "/api", "u", "p", "https://h", "https://u:p@h:8443",
        "https://u:p@h:8443/api"}},
      {"http://u@h:", {Kind::Http, "h", 0, "", "u", "", "http://h", "http://u@h", "http://u@h"}},
      {"[::1]:065535x",
       {Kind::NoScheme, "[::1]", 65535, "x", "", "", "[::1]", "[::1]:65535", "[::1]:65535x"}},
      {"https://", {Kind::NoScheme, "https", 0, "//", "", "", "https", "https", "https//"}},
      {"u@h", {}},
      {"https://:p@h", {}},
      {"h:65536", {}},
      {"h:99999999999999999999999", {}},
      {"", {}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseServerAddress(text), expected) << text;
  EXPECT_EQ(ParseServerAddress("https://" + std::string(1'000'000, 'h')).host.size(), 1'000'000U);
}

TEST(ServerAddress, FollowsItsGrammarOnRandomTexts) {
  const std::regex grammar(
      R"((https?://|)(([^:@]*):?([^:@]*)@|)([^/:\[\]]+|\[.*\]):?([0-9]*)(/?.*))");
  const char* const tokens[] = {"http://", "https://", ":", "@", "/", "[",
                                "]",       "a",        "b", "1", "\n"};
  std::mt19937 random(1);
  for (int round = 0; round < 5000; ++round) {
    std::string text = round % 2 == 0 ? "" : "https://";
    for (auto count = random() % 8; count > 0; --count)
      text += tokens[random() % std::size(tokens)];

    std::smatch match;
    const bool valid = std::regex_match(text, match, grammar) &&
                       (match[3].length() > 0 ? match[1].length() > 0 : match[4].length() == 0) &&
                       std::stoul('0' + match[6].str()) <= 65535;
    const auto group = [&](int index) { return valid ? match[index].str() : ""; };
    const ParsedAddress parsed = ParseServerAddress(text);
    ASSERT_EQ(
        std::tuple(parsed.base, parsed.user, parsed.password, parsed.port, parsed.path),
        std::tuple(group(1) + group(5), group(3), group(4), std::stoi('0' + group(6)), group(7)))
        << text;
  }
}

}  // namespace
}  // namespace Http
