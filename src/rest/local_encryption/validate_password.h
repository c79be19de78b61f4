// The rules by which the local encryption password is judged. Pure functions.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "common/error/error.h"

namespace ZqmRestApi {

// The classes of characters are ASCII only; any other character just counts for the length.
enum class PasswordWeakness : std::int32_t {
  ShortPassword,  // Fewer than 15 UTF-16 units.
  UpperCaseLetterIsAbsent,
  LowerCaseLetterIsAbsent,
  Base10DigitIsAbsent,
  NonAlphaNumericIsAbsent,
};
using PasswordWeaknesses = std::set<PasswordWeakness>;

enum class PasswordComplexity : std::int32_t { Weak, Satisfactory, Strong };

// Normalisation form C. On failure `out` is empty, and the error does not hold the text.
Common::Error NormalizeUnicode(const Common::String& text, Common::String& out);

// Of a normalised password.
PasswordWeaknesses GetPasswordWeaknesses(Common::StringView password);

PasswordComplexity GetPasswordComplexity(const PasswordWeaknesses& weaknesses);

// True when the password is long enough and lacks at most one class of characters.
bool IsPasswordValid(const PasswordWeaknesses& weaknesses);

// The names in JSON documents. Throw for a value that has none.
std::string ToStdString(PasswordWeakness weakness);
std::string ToStdString(PasswordComplexity complexity);

}  // namespace ZqmRestApi
