#pragma once

#include <optional>
#include <utility>

#include "common/error/error.h"
#include "common/optional/messages.h"

namespace Common {

inline constexpr ErrorCode kOptionalValueMissing{Facility::Components, 0x0001};

// The optional field of a record. Unlike std::optional, it reports misuse as a Common::Error.
// Not thread-safe: one thread at a time, or any number of threads that only read it.
template <typename T>
class OptionalValue {
 public:
  OptionalValue() = default;
  OptionalValue(T value) : value_(std::move(value)) {}

  bool IsNull() const { return !value_.has_value(); }

  // Throws kOptionalValueMissing.
  const T& Value() const {
    if (IsNull()) throw Error(kOptionalValueMissing, OptionalValueMissingKey);
    return *value_;
  }

 private:
  std::optional<T> value_;
};

}  // namespace Common
