#include "rest/local_encryption/validate_password.h"

#include <gmock/gmock.h>

#include "rest/local_encryption/local_encryption.h"
#include "tests/support/errors.h"
#include "tests/support/rest/call.h"

namespace ZqmRestApi {
namespace {

std::string Repeat(const std::string& text, int times) {
  return times == 0 ? "" : text + Repeat(text, times - 1);
}

TEST(ValidatePassword, JudgesTheNormalisedText) {
  const struct {
    std::string password;
    std::string weaknesses;
    const char* complexity;
  } cases[] = {
      {"Aa1!Aa1!Aa1!Aa1", "", "strong"},
      {"Aa1!Aa1!Aa1!Aa", R"("shortPassword")", "weak"},
      {"aa1~aa1~aa1~aa1Ä", R"("upperCaseLetterIsAbsent")", "satisfactory"},
      {"Aa1 Aa1 Aa1 Aa1", R"("nonAlphaNumericIsAbsent")", "satisfactory"},
      {"AAAA!AAAA!AAAA!", R"("lowerCaseLetterIsAbsent", "base10DigitIsAbsent")", "weak"},
      {"Aa1!" + Repeat("e\u0301", 10), R"("shortPassword")", "weak"},
      {"Aa1!" + Repeat("e\u0301", 11), "", "strong"},
      {"Aa1!a" + Repeat("\U0001F600", 5), "", "strong"},
  };
  for (const auto& [password, weaknesses, complexity] : cases) {
    Json::Value expected;
    expected["weaknesses"] = Testing::ParseJson('[' + weaknesses + ']');
    expected["complexity"] = complexity;
    expected["is_password_valid"] = expected["complexity"] != "weak";
    const auto answer =
        Testing::Call(ValidateEncryptionPassword, {.body = R"({"password": ")" + password + "\"}"});
    EXPECT_EQ(answer.json, expected) << password;
  }
}

TEST(ValidatePassword, RefusesOtherBodiesWithoutEchoingThePassword) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"password": "hunter2")", "0x02900001"},
      {R"(["hunter2"])", "0x02900002"},
      {"{}", "0x02900001"},
      {R"({"password": ""})", "0x02900001"},
      {R"({"password": ["hunter2"], "other": 1})", "0x02900001"},
      {"{\"password\": \"hunter2\xFF\"}", "0x029a000b"},
  };
  for (const auto& [body, code] : cases) {
    const auto answer = Testing::Call(ValidateEncryptionPassword, {.body = body});
    EXPECT_EQ(answer.status, 400) << body;
    EXPECT_EQ(answer.Codes(), std::string("0x02900003+") + code) << body;
    EXPECT_THAT(answer.body, Not(testing::HasSubstr("hunter2")));
  }
}

TEST(PasswordRules, HandleTheEmptyTextAndValuesWithoutAName) {
  Common::String normalized = u"stale";
  EXPECT_SUCCESS(NormalizeUnicode(u"", normalized));
  EXPECT_EQ(GetPasswordWeaknesses(normalized).size(), 5u);
  EXPECT_ERROR(ToStdString(PasswordWeakness{5}), 0x29A0010);
  EXPECT_ERROR(ToStdString(PasswordComplexity{-1}), 0x29A0011);
}

}  // namespace
}  // namespace ZqmRestApi
