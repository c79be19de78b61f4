// Stand-ins for asynchronous operations. Test a job with every timing: one that only ever sees
// completions in place has run none of its hand-over or cancel paths.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "async/core/action.h"
#include "host/platform/async_service.h"

namespace Testing {

// A failure that no real code makes.
inline constexpr Common::ErrorCode kFakeFailure{0x7E570001};

// The codes of the chain, head first.
using Codes = std::vector<std::uint32_t>;
Codes CodesOf(const Common::Error& error);

enum class Timing { InPlace, OtherThread };
inline constexpr Timing kTimings[] = {Timing::InPlace, Timing::OtherThread};

// Completes the handler with the result of `body`, or with the Common::Error that it throws. On
// another thread, a Cancel that comes before the body has started gives Async::kCancelled instead.
std::shared_ptr<Async::Job> RunAs(Timing timing, std::function<Common::Error()> body,
                                  Async::ActionHandler& handler);

// An action that calls RunAs at each Execute.
std::unique_ptr<Async::Action> MakeFakeAction(
    Timing timing, std::function<Common::Error()> body = [] { return Common::Error(); });

// An action that completes on demand. Thread-safe; it must outlive its jobs.
class ManualAction final : public Async::Action {
 public:
  // Whether Cancel completes the job with Async::kCancelled or is only counted.
  enum class OnCancel { Complete, Ignore };

  explicit ManualAction(OnCancel onCancel = OnCancel::Complete) : onCancel_(onCancel) {}

  std::shared_ptr<Async::Job> Execute(Async::ActionHandler& handler) override;

  // Stands for this action where one must be handed over.
  std::unique_ptr<Async::Action> Ref();

  // Waits until an execution is pending and completes the oldest on this thread. Throws
  // Testing::DeadlinePassed when none comes in time.
  void Complete(const Common::Error& result = {});

  int CountExecutions() const;
  int CountCancels() const;

 private:
  class ManualJob;

  const OnCancel onCancel_;
  mutable std::mutex mutex_;
  std::condition_variable executed_;
  std::deque<std::shared_ptr<ManualJob>> pending_;
  int executions_ = 0;
  int cancels_ = 0;
};

// A handler that keeps its result, and fails the test if it gets a second one. Thread-safe.
class ResultRecorder final : public Async::ActionHandler {
 public:
  // `onCompleted` runs inside the completion, before the result can be seen.
  explicit ResultRecorder(std::function<void()> onCompleted = nullptr)
      : onCompleted_(std::move(onCompleted)) {}

  void Completed(const Common::Error& result) override;

  bool IsCompleted() const;
  // The result; fails the test if it is not there yet.
  Common::Error Result() const;
  // Blocks until the result is there; throws Testing::DeadlinePassed when it does not come in time.
  Common::Error Wait();

 private:
  const std::function<void()> onCompleted_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  bool completed_ = false;
  Common::Error result_;
};

// The host has no asynchronous service until the end of the scope.
class NoAsyncService : Common::NonCopyable {
 public:
  NoAsyncService() { Host::SetAsyncServiceAvailable(false); }
  ~NoAsyncService() { Host::SetAsyncServiceAvailable(true); }
};

}  // namespace Testing
