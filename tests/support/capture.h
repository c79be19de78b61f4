// What the code under test reports on the side. Thread-safe; one capture of a kind at a time.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "common/diagnostics/log_level.h"
#include "common/non_copyable.h"

namespace Testing {

// Collects the log from that level up, traces included.
class LogCapture : Common::NonCopyable {
 public:
  explicit LogCapture(int level = Common::kLogVerbose);
  ~LogCapture();

  // The lines so far, each ended by a line feed.
  std::string Text() const;
  // The level of each line so far, in their order; a line may hold line feeds of its own.
  std::vector<int> Levels() const;

 private:
  mutable std::mutex mutex_;
  std::string text_;
  std::vector<int> levels_;
  int previousLevel_;
};

// Paces the lines that the log holds back by a clock that the test moves, from its start. One at a
// time.
class LogClock : Common::NonCopyable {
 public:
  LogClock();
  ~LogClock();

  void Advance(std::chrono::milliseconds by) { elapsed_ += by.count(); }

 private:
  std::atomic<std::chrono::milliseconds::rep> elapsed_ = 0;
};

// Collects assertion reports. While there is no capture, a report fails the running test.
class AssertionCapture : Common::NonCopyable {
 public:
  AssertionCapture();
  ~AssertionCapture();

  std::vector<std::string> Reports() const;

  // Called by the test program's main.
  static void FailTestsOnReports();
};

}  // namespace Testing
