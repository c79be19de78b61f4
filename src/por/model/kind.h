// The seventeen kinds of value that a unit can hold, and the C++ types of the plain ones.
#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "common/error/error.h"
#include "common/guid.h"
#include "common/text/string.h"

namespace Por {

// Values of different kinds are ordered as their kinds are here.
enum class Kind : std::uint32_t {
  Nil,
  Boolean,
  Byte,
  SByte,
  Word,
  SWord,
  DWord,
  SDWord,
  QWord,
  SQWord,
  Double,
  Blob,
  Guid,
  String,
  Error,
  Array,
  Composite,
  None,  // Of a unit whose Accept visits nothing.
};

using Byte = unsigned char;
using SByte = signed char;
using Word = unsigned short;
using SWord = short;
using DWord = unsigned int;
using SDWord = int;
using QWord = unsigned long long;  // Not the same type as std::uint64_t; see StoredType.
using SQWord = long long;
using Blob = std::vector<unsigned char>;

// The kind whose values have the type T, or None.
template <typename T>
inline constexpr Kind kKindOf = Kind::None;
// clang-format off
template <> inline constexpr Kind kKindOf<bool> = Kind::Boolean;
template <> inline constexpr Kind kKindOf<Byte> = Kind::Byte;
template <> inline constexpr Kind kKindOf<SByte> = Kind::SByte;
template <> inline constexpr Kind kKindOf<Word> = Kind::Word;
template <> inline constexpr Kind kKindOf<SWord> = Kind::SWord;
template <> inline constexpr Kind kKindOf<DWord> = Kind::DWord;
template <> inline constexpr Kind kKindOf<SDWord> = Kind::SDWord;
template <> inline constexpr Kind kKindOf<QWord> = Kind::QWord;
template <> inline constexpr Kind kKindOf<SQWord> = Kind::SQWord;
template <> inline constexpr Kind kKindOf<double> = Kind::Double;
template <> inline constexpr Kind kKindOf<Blob> = Kind::Blob;
template <> inline constexpr Kind kKindOf<Common::Guid> = Kind::Guid;
template <> inline constexpr Kind kKindOf<Common::String> = Kind::String;
template <> inline constexpr Kind kKindOf<Common::Error> = Kind::Error;
// clang-format on

// The type under which a unit holds a T: T itself, but for the two spellings of 64-bit integers.
template <typename T>
using StoredType = std::conditional_t<std::same_as<T, std::uint64_t>, QWord,
                                      std::conditional_t<std::same_as<T, std::int64_t>, SQWord, T>>;

// A type that a unit can hold: boolean to error.
template <typename T>
concept PlainType = (kKindOf<StoredType<T>> != Kind::None);

namespace Util {

// "nil" ... "composite"; the number for anything else.
Common::String GetValueTypeName(Kind kind);

}  // namespace Util
}  // namespace Por
