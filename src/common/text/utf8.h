// Conversions between UTF-16 and narrow text. The UTF-8 conversions stop at the first NUL. UTF-16
// to UTF-8 carries unpaired surrogates through unchanged; UTF-8 is read strictly everywhere, by one
// decoder, which refuses overlong and too large sequences and surrogates written in UTF-8, except
// where ConvertBackToUtf16 takes back the unpaired ones that UTF-16 to UTF-8 wrote.
#pragma once

#include <string>
#include <string_view>

#include "common/text/string.h"

namespace Common {

// Replaces `out`. Cannot fail.
void ConvertUtf16ToUtf8(std::string& out, StringView text);

// Replaces `out`. False when the text is not valid UTF-8; `out` is complete all the same, with
// U+FFFD for each stray byte and for each overlong, too large or surrogate sequence.
bool ConvertUtf8ToUtf16(String& out, std::string_view text);

std::string ConvertToUtf8(StringView text);

// Appends the code point's sequence; a NUL and a surrogate too.
void AppendUtf8(std::string& out, char32_t point);

// What ConvertUtf8ToUtf16 answers, without converting.
bool IsValidUtf8(std::string_view text);

// The code point that a text that is not empty begins with, read strictly. A byte or unit that
// begins no well-formed sequence (a stray or unpaired one, an overlong or too large sequence, or a
// surrogate written in UTF-8) is not `valid` and has the length 1.
struct CodePoint {
  char32_t point;
  std::size_t length;
  bool valid;
};
CodePoint ReadCodePoint(std::string_view text);
CodePoint ReadCodePoint(StringView text);

// Throws kInvalidUtf8.
String ConvertFromUtf8(std::string_view text);

// Like ConvertFromUtf8, but gives U+FFFD for what is invalid.
String ToUtf16String(std::string_view text);

// For C strings; null gives the empty text.
inline String ToUtf16String(const char* text) { return ToUtf16String(ViewOf(text)); }
inline std::string ToUtf8String(const char16_t* text) { return ConvertToUtf8(ViewOf(text)); }

// The UTF-16 text that ConvertUtf16ToUtf8 wrote `text` from, its unpaired surrogates included, for
// text kept in UTF-8 that must go back to the units it came from, such as a name. What that
// conversion never writes (a stray byte, an overlong or too large sequence, or the two halves of a
// pair written apart) becomes U+FFFD.
String ConvertBackToUtf16(std::string_view text);

// Each byte becomes one unit, as in Latin-1.
String WidenToString(std::string_view bytes);

// Each unit is cut to its low 8 bits.
std::string NarrowToBytes(StringView text);

}  // namespace Common
