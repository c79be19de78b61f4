// Typed reads and writes of one unit's value. There is no conversion between kinds: a DWord is read
// from a dword unit only, not from a word.
#pragma once

#include <string>
#include <type_traits>

#include "por/handle/const_unit.h"
#include "por/model/cast.h"

namespace Por::Util {

// A number by value; anything else as a reference into its unit.
template <typename T>
using ValueRef = std::conditional_t<std::is_arithmetic_v<T>, T, const T&>;

// Throws kTypeMismatch.
template <PlainType T>
ValueRef<T> GetValue(const View::Unit& unit) {
  const auto* value = AsValue<T>(unit);
  if (value == nullptr) Detail::ThrowTypeMismatch(kKindOf<StoredType<T>>, GetValueTypeIndex(unit));
  return value->Get();
}

// The fail-safe for a unit of another kind.
template <PlainType T>
T GetValueOr(const View::Unit& unit, T failSafe = {}) {
  if (const auto* value = AsValue<T>(unit)) return value->Get();
  return failSafe;
}

namespace Detail {

[[noreturn]] void ThrowFailedToConvert(const ConstUnit& handle, const Common::Error& cause);

}  // namespace Detail

// Throws kConversionFailed, which names the path and has the missing unit or the mismatch as cause.
template <PlainType T>
T GetValue(const ConstUnit& handle) {
  try {
    return GetValue<T>(handle.GetUnit());
  } catch (const Common::Error& error) {
    Detail::ThrowFailedToConvert(handle, error);
  }
}

// The same, but a unit that does not exist gives the empty value.
template <PlainType T>
T GetValueIfPresent(const ConstUnit& handle) {
  return handle.Exists() ? GetValue<T>(handle) : T();
}

// The text of a string unit as UTF-8, up to its first NUL. Every reading of a text comes down to
// this one. Throws kTypeMismatch.
std::string GetText(const View::Unit& unit);

// The same through a handle. Throws kConversionFailed, as GetValue does.
std::string GetText(const ConstUnit& handle);

// The text of a property, or `fallback` when there is none. Throws as GetText does when it holds no
// text.
std::string GetTextOr(const ConstUnit& property, const std::string& fallback = {});

// Writes in place, so the traits stay. Throws kTypeMismatch.
template <PlainType T>
void SetValue(Modification::Unit& unit, const T& value) {
  auto* target = AsValue<T>(unit);
  if (target == nullptr) Detail::ThrowTypeMismatch(kKindOf<StoredType<T>>, GetValueTypeIndex(unit));
  target->Set(value);
}

}  // namespace Por::Util
