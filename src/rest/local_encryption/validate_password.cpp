#include "rest/local_encryption/validate_password.h"

#include <array>
#include <span>

#include <unicode/unorm2.h>

#include "common/text/format_message.h"
#include "rest/errors.h"

namespace ZqmRestApi {
namespace {

constexpr std::size_t kMinPasswordLength = 15;

struct CharacterClass {
  Common::StringView members;
  PasswordWeakness whenAbsent;
};

constexpr CharacterClass kPasswordCharacterClasses[] = {
    {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", PasswordWeakness::UpperCaseLetterIsAbsent},
    {u"abcdefghijklmnopqrstuvwxyz", PasswordWeakness::LowerCaseLetterIsAbsent},
    {u"0123456789", PasswordWeakness::Base10DigitIsAbsent},
    {u"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", PasswordWeakness::NonAlphaNumericIsAbsent},
};

constexpr std::array kWeaknessNames = {"shortPassword", "upperCaseLetterIsAbsent",
                                       "lowerCaseLetterIsAbsent", "base10DigitIsAbsent",
                                       "nonAlphaNumericIsAbsent"};
constexpr std::array kComplexityNames = {"weak", "satisfactory", "strong"};

std::string NameOf(std::int32_t value, std::span<const char* const> names, const char* subject,
                   Common::ErrorCode unnamed, Common::LineTag where = Common::LineTag::Here()) {
  if (value >= 0 && value < std::ssize(names)) return names[value];
  throw Common::Error(
      unnamed,
      Common::FormatMessage("Failed to get string representation of password {0} value '{1}'.",
                            subject, value),
      where);
}

}  // namespace

Common::Error NormalizeUnicode(const Common::String& text, Common::String& out) {
  out.clear();
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* const nfc = unorm2_getNFCInstance(&status);
  const auto normalize = [&] {
    out.resize(unorm2_normalize(nfc, text.data(), static_cast<std::int32_t>(text.size()),
                                out.data(), static_cast<std::int32_t>(out.size()), &status));
  };
  normalize();  // Only measures, unless the text is empty.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    normalize();
  }
  if (U_SUCCESS(status)) return {};
  out.clear();
  return {kNormalizationFailed,
          Common::FormatMessage("Unicode normalization failed: {0}.", u_errorName(status))};
}

PasswordWeaknesses GetPasswordWeaknesses(Common::StringView password) {
  PasswordWeaknesses weaknesses;
  if (password.size() < kMinPasswordLength) weaknesses.insert(PasswordWeakness::ShortPassword);
  for (const auto& [members, whenAbsent] : kPasswordCharacterClasses) {
    if (password.find_first_of(members) == Common::StringView::npos) weaknesses.insert(whenAbsent);
  }
  return weaknesses;
}

PasswordComplexity GetPasswordComplexity(const PasswordWeaknesses& weaknesses) {
  if (!IsPasswordValid(weaknesses)) return PasswordComplexity::Weak;
  return weaknesses.empty() ? PasswordComplexity::Strong : PasswordComplexity::Satisfactory;
}

bool IsPasswordValid(const PasswordWeaknesses& weaknesses) {
  return !weaknesses.contains(PasswordWeakness::ShortPassword) && weaknesses.size() <= 1;
}

std::string ToStdString(PasswordWeakness weakness) {
  return NameOf(static_cast<std::int32_t>(weakness), kWeaknessNames, "weakness", kUnnamedWeakness);
}

std::string ToStdString(PasswordComplexity complexity) {
  return NameOf(static_cast<std::int32_t>(complexity), kComplexityNames, "complexity",
                kUnnamedComplexity);
}

}  // namespace ZqmRestApi
