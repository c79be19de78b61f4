#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

namespace Testing {

// Long enough for a thread to be scheduled on a machine that is busy with other work, and short
// enough that a test whose event never comes fails well before CTest's own limit.
inline constexpr std::chrono::seconds kEventDeadline{10};

// Waits until `condition()` holds, checking it again every millisecond, for at most `deadline`.
// The failure names what was awaited, so that
//   ASSERT_TRUE(Testing::WaitUntil("two handlers running", [&] { return running_ >= 2; }));
// ends the test with that text instead of spinning until the test runner gives up.
template <class Condition>
testing::AssertionResult WaitUntil(std::string_view what, Condition&& condition,
                                   std::chrono::milliseconds deadline = kEventDeadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) {
      return testing::AssertionFailure() << "waited " << deadline.count() << " ms for: " << what;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return testing::AssertionSuccess();
}

// Thrown where a helper that hands back what it waited for gives up at its deadline; GoogleTest
// fails the test with the text, which names what was awaited.
class DeadlinePassed : public std::runtime_error {
 public:
  explicit DeadlinePassed(std::string_view what)
      : std::runtime_error("waited " + std::to_string(kEventDeadline.count()) +
                           " s for: " + std::string(what)) {}
};

}  // namespace Testing
