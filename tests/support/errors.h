// Expectations about Common::Error, and readable output for the common value types.
#pragma once

#include <ostream>

#include <gtest/gtest.h>

#include "common/error/error.h"
#include "common/guid.h"

namespace Common {

void PrintTo(const Error& error, std::ostream* out);
void PrintTo(ErrorCode code, std::ostream* out);
void PrintTo(const Guid& guid, std::ostream* out);

}  // namespace Common

namespace Testing {

// The Common::Error that `action` throws, or success.
template <typename Action>
Common::Error ThrownBy(Action&& action) {
  try {
    static_cast<void>(action());
  } catch (const Common::Error& error) {
    return error;
  }
  return {};
}

// EXPECT_TRUE(HasCode(error, code)) prints the whole chain when the head's code is another.
testing::AssertionResult HasCode(const Common::Error& error, std::uint32_t code);

}  // namespace Testing

// Expects that the statement throws a Common::Error with that code.
#define EXPECT_ERROR(statement, code) \
  EXPECT_TRUE(::Testing::HasCode(::Testing::ThrownBy([&] { static_cast<void>(statement); }), code))

// Expect that a returned Common::Error is success.
#define EXPECT_SUCCESS(...) EXPECT_TRUE(::Testing::HasCode((__VA_ARGS__), 0))
#define ASSERT_SUCCESS(...) ASSERT_TRUE(::Testing::HasCode((__VA_ARGS__), 0))
