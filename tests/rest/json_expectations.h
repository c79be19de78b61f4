#pragma once

#include <string_view>

#include <gtest/gtest.h>

#include "json/strict.h"
#include "por/handle/const_unit.h"
#include "tests/support/por/trees.h"
#include "tests/support/rest/call.h"

namespace Testing {

inline Por::ConstUnit HandleOf(const Tree& tree) {
  return Por::ConstUnit(std::shared_ptr<const Por::View::Unit>(tree.Copy()));
}

// Compares as a client would, to whom a signed and an unsigned 1 are the same.
inline testing::AssertionResult SameJson(const Json::Value& actual, std::string_view expected) {
  const std::string actualText = StrictJson::WriteCompact(actual);
  const std::string expectedText = StrictJson::WriteCompact(ParseJson(expected));
  if (actualText == expectedText) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "\n  actual: " << actualText << "expected: " << expectedText;
}

}  // namespace Testing
