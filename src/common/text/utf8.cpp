/*
 * Converts between UTF-16 and UTF-8 and tells whether UTF-8 is well-formed. The converters first
 * copy the leading ASCII in bulk, then go on one code point at a time up to a NUL or the end. All
 * reading of UTF-8 goes through DecodeSequence, whose result says how far to advance, what to
 * write and whether the bytes were valid; each caller decides what an invalid sequence means.
 */
#include "common/text/utf8.h"

#include <algorithm>
#include <bit>

#include "common/error/error.h"
#include "common/errors.h"
#include "common/messages.h"

namespace Common {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char32_t kHighSurrogates = 0xD800;
constexpr char32_t kLowSurrogates = 0xDC00;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char32_t kLastCodePoint = 0x10FFFF;

// The least code point that needs a sequence of 1, 2, 3 and 4 bytes.
constexpr char32_t kLeastOfLength[] = {0, 0, 0x80, 0x800, kFirstSupplementary};

// Clearing the low 10 bits leaves the base of one half, 0xD800 or 0xDC00; the overload below
// clears 11 and so accepts both halves.
bool IsSurrogate(char32_t unit, char32_t half) { return (unit & ~0x3FFU) == half; }
bool IsSurrogate(char32_t unit) { return (unit & ~0x7FFU) == kHighSurrogates; }

void AppendUtf16(String& out, char32_t point) {
  if (point < kFirstSupplementary) {
    out += static_cast<char16_t>(point);
    return;
  }
  // U+1F600 leaves 0xF600 here: its upper bits 0x3D give 0xD83D and its low ten bits 0x200 give
  // 0xDE00.
  point -= kFirstSupplementary;
  out += static_cast<char16_t>(kHighSurrogates | point >> 10);
  out += static_cast<char16_t>(kLowSurrogates | (point & 0x3FF));
}

struct Sequence {
  std::size_t length;
  char32_t point;
  bool valid;
};

// Whether a surrogate written in UTF-8 stands for itself.
enum class Surrogates { kRefused, kKept };

// The text must not be empty. The number of leading one bits in the first byte is the length of
// the sequence, with 0 for ASCII.
Sequence DecodeSequence(std::string_view text, Surrogates surrogates = Surrogates::kRefused) {
  constexpr Sequence kStrayByte{1, kReplacement, false};
  const auto lead = static_cast<unsigned char>(text.front());
  const std::size_t length = std::countl_one(lead);
  if (length == 0) return {1, lead, true};
  // A lone follower byte has one leading one bit. A sequence cut short by the end of the text also
  // counts as a stray byte, so that reading resumes at the very next byte.
  if (length == 1 || length > 4 || length > text.size()) return kStrayByte;

  // For E2 82 AC the length is 3 and the mask 0x0F, so the point grows from 0x2 over 0x82 to
  // 0x20AC.
  char32_t point = lead & 0x7FU >> length;
  for (const char follower : text.substr(1, length - 1)) {
    if ((follower & 0xC0) != 0x80) return kStrayByte;
    point = point << 6 | (follower & 0x3F);
  }
  // A surrogate written in UTF-8 would pair with its neighbour in UTF-16 and become a character
  // that the bytes never named.
  const bool valid = point >= kLeastOfLength[length] && point <= kLastCodePoint &&
                     (surrogates == Surrogates::kKept || !IsSurrogate(point));
  // A sequence of the right shape but a refused value keeps its full length, so C0 80 yields one
  // U+FFFD and not two.
  return {length, valid ? point : kReplacement, valid};
}

// Most texts are ASCII throughout. Replaces `out` by the ASCII that the text begins with, and
// returns its length.
template <typename To, typename From>
std::size_t CopyAscii(std::basic_string<To>& out, std::basic_string_view<From> text) {
  // Stopping at a NUL as well leaves it at the front of the rest, where the loops of the callers
  // end.
  const auto end =
      std::ranges::find_if(text, [](From unit) { return unit == 0 || (unit & ~0x7F) != 0; });
  out.resize(end - text.begin());
  std::copy(text.begin(), end, out.begin());
  return out.size();
}

}  // namespace

void AppendUtf8(std::string& out, char32_t point) {
  int length = 4;
  while (point < kLeastOfLength[length]) --length;
  // The cast keeps the low byte: length 3 gives 0x1FE0, hence the lead bits 0xE0. A single byte
  // has no such bits, so it needs the 0.
  const unsigned lead = length == 1 ? 0 : 0xFF00U >> length;
  out += static_cast<char>(lead | point >> 6 * (length - 1));
  for (int i = length - 2; i >= 0; --i) out += static_cast<char>(0x80 | (point >> 6 * i & 0x3F));
}

void ConvertUtf16ToUtf8(std::string& out, StringView text) {
  text.remove_prefix(CopyAscii(out, text));
  while (!text.empty() && text.front() != 0) {
    // The `valid` flag is ignored on purpose of the format: an unpaired 0xD800 is written as ED A0
    // 80, which ConvertBackToUtf16 can read again.
    const CodePoint next = ReadCodePoint(text);
    AppendUtf8(out, next.point);
    text.remove_prefix(next.length);
  }
}

bool ConvertUtf8ToUtf16(String& out, std::string_view text) {
  text.remove_prefix(CopyAscii(out, text));
  bool valid = true;
  while (!text.empty() && text.front() != '\0') {
    const Sequence sequence = DecodeSequence(text);
    AppendUtf16(out, sequence.point);
    valid = valid && sequence.valid;
    text.remove_prefix(sequence.length);
  }
  return valid;
}

std::string ConvertToUtf8(StringView text) {
  std::string out;
  ConvertUtf16ToUtf8(out, text);
  return out;
}

bool IsValidUtf8(std::string_view text) {
  while (!text.empty() && text.front() != '\0') {
    const Sequence sequence = DecodeSequence(text);
    if (!sequence.valid) return false;
    text.remove_prefix(sequence.length);
  }
  return true;
}

CodePoint ReadCodePoint(std::string_view text) {
  const Sequence sequence = DecodeSequence(text);
  if (!sequence.valid) {
    // The raw byte is returned in place of the decoder's U+FFFD, and one byte is consumed even
    // where the decoder measured a longer sequence.
    return {static_cast<unsigned char>(text.front()), 1, false};
  }
  return {sequence.point, sequence.length, true};
}

CodePoint ReadCodePoint(StringView text) {
  const char32_t unit = text.front();
  if (IsSurrogate(unit, kHighSurrogates) && text.size() > 1 &&
      IsSurrogate(text[1], kLowSurrogates)) {
    return {kFirstSupplementary + ((unit & 0x3FF) << 10 | (text[1] & 0x3FF)), 2, true};
  }
  return {unit, 1, !IsSurrogate(unit)};
}

String ConvertFromUtf8(std::string_view text) {
  String out;
  if (!ConvertUtf8ToUtf16(out, text)) throw Error(kInvalidUtf8, InvalidUtf8Key);
  return out;
}

String ToUtf16String(std::string_view text) {
  String out;
  ConvertUtf8ToUtf16(out, text);
  return out;
}

String ConvertBackToUtf16(std::string_view text) {
  String out;
  text.remove_prefix(CopyAscii(out, text));
  while (!text.empty() && text.front() != '\0') {
    const Sequence sequence = DecodeSequence(text, Surrogates::kKept);
    // ConvertUtf16ToUtf8 writes a pair as one character, so two halves written apart came from no
    // UTF-16 text; read together, they would become that character.
    const bool pairs = IsSurrogate(sequence.point, kLowSurrogates) && !out.empty() &&
                       IsSurrogate(out.back(), kHighSurrogates);
    // ED A0 BD ED B8 80 gives 0xD83D and then U+FFFD: the first half stays, and the second is
    // replaced.
    AppendUtf16(out, pairs ? kReplacement : sequence.point);
    text.remove_prefix(sequence.length);
  }
  return out;
}

String WidenToString(std::string_view bytes) {
  // Through a signed char the byte 0xE9 would widen to 0xFFE9 instead of 0x00E9.
  const auto* first = reinterpret_cast<const unsigned char*>(bytes.data());
  return String(first, first + bytes.size());
}

std::string NarrowToBytes(StringView text) { return std::string(text.begin(), text.end()); }

}  // namespace Common
