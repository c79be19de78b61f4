#include "tests/support/capture.h"

#include <optional>

#include <gtest/gtest.h>

#include "common/diagnostics/assert.h"
#include "common/diagnostics/trace.h"
#include "host/platform/logging.h"

namespace Testing {
namespace {

std::mutex reportsMutex;
std::optional<std::vector<std::string>> capturedReports;

void OnReport(int level, std::uint32_t facility, std::uint32_t code, const char* text) {
  Common::TraceMessage(level, facility, code, text);
  const std::scoped_lock lock(reportsMutex);
  if (capturedReports) {
    capturedReports->emplace_back(text);
  } else {
    ADD_FAILURE() << text;
  }
}

}  // namespace

LogCapture::LogCapture(int level) : previousLevel_(Host::SetLogLevel(level)) {
  Host::SetLogSink([this](int lineLevel, std::string_view line) {
    const std::scoped_lock lock(mutex_);
    text_.append(line) += '\n';
    levels_.push_back(lineLevel);
  });
}

LogCapture::~LogCapture() {
  Host::SetLogSink({});
  Host::SetLogLevel(previousLevel_);
}

std::string LogCapture::Text() const {
  const std::scoped_lock lock(mutex_);
  return text_;
}

std::vector<int> LogCapture::Levels() const {
  const std::scoped_lock lock(mutex_);
  return levels_;
}

LogClock::LogClock() {
  Host::SetLogClock([this] {
    return Host::IntervalCount::Clock::time_point(std::chrono::milliseconds(elapsed_.load()));
  });
}

LogClock::~LogClock() { Host::SetLogClock({}); }

AssertionCapture::AssertionCapture() {
  const std::scoped_lock lock(reportsMutex);
  capturedReports.emplace();
}

AssertionCapture::~AssertionCapture() {
  const std::scoped_lock lock(reportsMutex);
  capturedReports.reset();
}

std::vector<std::string> AssertionCapture::Reports() const {
  const std::scoped_lock lock(reportsMutex);
  return *capturedReports;
}

void AssertionCapture::FailTestsOnReports() {
  // One trace for each report, without a backtrace. A death test's child keeps its parent's choice.
  setenv("BRENVIK_SAFE_ASSERT", "event", /*overwrite=*/0);
  Common::SetAssertTraceHook(OnReport);
}

}  // namespace Testing
