// The state decides which thread may touch the other fields. A thread that makes a transition
// which leaves the finishing to another must not touch the object again: it may be gone.

#include "async/control/job_control.h"

#include <array>
#include <initializer_list>

#include "async/core/operation_description.h"
#include "async/errors.h"
#include "async/messages.h"
#include "common/diagnostics/assert.h"
#include "common/diagnostics/trace.h"

namespace Async {

enum class JobControl::State : std::uint64_t {
  Begin,                           // Idle, or inside Execute with nothing else happened yet.
  Running,                         // Execute has returned.
  PerformCompleted,                // Completed inside Execute.
  CancelScheduledWaitAll,          // A cancel request is pending and there is no job to tell.
  CancelSent,                      // The job has been told.
  CompletedCancelScheduled,        // Completed inside Execute, with a cancel request pending.
  CancellingNewJob,                // Perform is inside Job::Cancel...
  NewJobCompletedWhileCancelling,  // ...and the completion has arrived.
  Cancelling,                      // Cancel is inside Job::Cancel...
  CompletedWhileCancelling,        // ...and the completion has arrived.
  Finishing,                       // The result is being delivered.
};

namespace {

using Common::Error;

constexpr const char* kBroken = "State logic broken.";
constexpr const char* kSecondPerform = "State logic broken. Second Perform() called.";
constexpr const char* kMaybeSecondPerform = "State logic broken. Second Perform() called?";
constexpr const char* kSecondCompleted = "State logic broken. Second Completed() called.";
constexpr const char* kMaybeSecondCompleted = "State logic broken. Second Completed() called?";

class ExceptionDescription : public OperationDescription {
 public:
  explicit ExceptionDescription(const Common::MessageKey& name)
      : operation_(Common::Localized(name), Common::kLogVerbose) {}

  Error DescribeException(const Error& caught) const override { return operation_.Threw(caught); }
  Error DescribeStdException(const std::exception& caught) const override {
    return operation_.Threw(caught);
  }
  Error DescribeUnknownException() const override { return operation_.ThrewUnknown(); }

 private:
  Detail::NamedOperation operation_;
};

ExceptionDescription PerformExceptionDescription() { return ExceptionDescription(JobStartKey); }
ExceptionDescription FinishExceptionDescription() { return ExceptionDescription(JobCompletionKey); }

void NotifyHandler(ActionHandler& handler, const Error& result) {
  try {
    handler.Completed(result);
  } catch (const Error&) {
    Common::Trace(Common::kLogError, DescribeCaughtError(FinishExceptionDescription()));
  }
}

}  // namespace

bool JobControl::Change(State from, State to) {
  using enum State;
  constexpr auto bits = [](std::initializer_list<State> states) {
    unsigned set = 0;
    for (const State state : states) set |= 1U << static_cast<unsigned>(state);
    return set;
  };
  // The states that may follow each state, in the order of the enumeration.
  static constexpr std::array kSuccessors = {
      bits({Running, PerformCompleted, CancelScheduledWaitAll, Finishing}),
      bits({Cancelling, Finishing}),
      bits({CompletedCancelScheduled, Finishing}),
      bits({CancelSent, CompletedCancelScheduled, CancellingNewJob, Finishing}),
      bits({CancelScheduledWaitAll, Finishing}),
      bits({CancelScheduledWaitAll, Finishing}),
      bits({CancelSent, NewJobCompletedWhileCancelling}),
      bits({CancelScheduledWaitAll, Finishing}),
      bits({CancelSent, CompletedWhileCancelling}),
      bits({CancelScheduledWaitAll, Finishing}),
      bits({Begin, CancelScheduledWaitAll}),
  };
  return (kSuccessors[static_cast<std::size_t>(from)] & bits({to})) != 0 &&
         state_.compare_exchange_strong(from, to);
}

JobControl::JobControl() : state_(State::Begin), result_(GetDefaultResultError()) {}

JobControl::~JobControl() {
  const State state = state_;
  ZQM_ASSERT_AS(state == State::Begin || state == State::CancelScheduledWaitAll,
                "Premature JobControl destruction.");
}

void JobControl::Perform(Action& action, ActionHandler& handler,
                         const DescriptiveEntity* describer) {
  handler_ = &handler;
  describer_ = describer;
  if (PreventiveCancel()) return;

  std::shared_ptr<Job> job;
  Error failure;
  try {
    job = action.Execute(*this);
  } catch (const Error&) {
    failure = DescribeCaughtError(PerformExceptionDescription());
  }
  if (failure.IsFailure()) return FailPerform(failure);

  job_ = job;
  JobCreated(job.get());
}

bool JobControl::PreventiveCancel() {
  if (state_ != State::CancelScheduledWaitAll) return false;
  ZQM_ASSERT_AS(Change(State::CancelScheduledWaitAll, State::Finishing), kSecondPerform);
  FinishRun(MakeCancelledError());
  return true;
}

void JobControl::FailPerform(const Error& error) {
  using enum State;
  Common::Trace(Common::kLogError, error);
  for (;;) {
    switch (const State state = state_) {
      case Begin:
      case PerformCompleted:
      case CancelScheduledWaitAll:
      case CompletedCancelScheduled:
      case NewJobCompletedWhileCancelling:
        if (Change(state, Finishing)) return FinishRun(error);
        break;
      case Finishing:
        break;
      default:
        return ZQM_ASSERT_AS(false,
                             state == CancellingNewJob ? kMaybeSecondPerform : kSecondPerform);
    }
  }
}

void JobControl::JobCreated(Job* job) {
  using enum State;
  for (;;) {
    switch (const State state = state_) {
      case Begin:
        if (Change(state, Running)) return;
        break;
      case PerformCompleted:
        if (Change(state, Finishing)) return FinishRun(result_);
        break;
      case CancelScheduledWaitAll:
        if (job == nullptr) {
          if (Change(state, CancelSent)) return;
        } else if (Change(state, CancellingNewJob)) {
          return CancelJob(job, CancellingNewJob, NewJobCompletedWhileCancelling);
        }
        break;
      case CompletedCancelScheduled:
        ZQM_ASSERT_AS(Change(state, CancelScheduledWaitAll), kBroken);
        return FinishRun(result_);
      case Finishing:
        break;
      default:
        return ZQM_ASSERT_AS(false, kSecondPerform);
    }
  }
}

void JobControl::Completed(const Error& result) {
  using enum State;
  result_ = ApplyErrorContext(result);
  for (;;) {
    switch (const State state = state_) {
      case Begin:
        if (Change(state, PerformCompleted)) return;
        break;
      case Running:
        if (Change(state, Finishing)) return FinishRun(result_);
        break;
      case CancelScheduledWaitAll:
        if (Change(state, CompletedCancelScheduled)) return;
        break;
      case CancelSent:
        return FinishCancelledRun(state);
      case CancellingNewJob:
        if (Change(state, NewJobCompletedWhileCancelling)) return;
        break;
      case Cancelling:
        if (Change(state, CompletedWhileCancelling)) return;
        break;
      case Finishing:
        break;
      default:
        return ZQM_ASSERT_AS(
            false, state == CompletedWhileCancelling ? kMaybeSecondCompleted : kSecondCompleted);
    }
  }
}

void JobControl::Cancel() {
  using enum State;
  for (;;) {
    switch (const State state = state_) {
      case Begin:
      case Finishing:
        if (Change(state, CancelScheduledWaitAll)) return;
        break;
      case Running:
        if (Change(state, Cancelling)) {
          return CancelJob(job_.get(), Cancelling, CompletedWhileCancelling);
        }
        break;
      case PerformCompleted:
        if (Change(state, CompletedCancelScheduled)) return;
        break;
      default:
        return;
    }
  }
}

// A completion that arrives meanwhile is only recorded, so the job outlives its Cancel.
void JobControl::CancelJob(Job* job, State cancelling, State completedMeanwhile) {
  if (job != nullptr) job->Cancel();
  if (!Change(cancelling, State::CancelSent)) FinishCancelledRun(completedMeanwhile);
}

void JobControl::FinishCancelledRun(State from) {
  const bool honoured = result_.Contains(kCancelled);
  ZQM_ASSERT_AS(Change(from, honoured ? State::Finishing : State::CancelScheduledWaitAll), kBroken);
  FinishRun(result_);
}

void JobControl::FinishRun(Error result) {
  ActionHandler* const handler = std::exchange(handler_, nullptr);
  const std::shared_ptr<Job> job = std::move(job_);
  result_ = GetDefaultResultError();
  ZQM_ASSERT_AS(Change(State::Finishing, State::Begin) || state_ == State::CancelScheduledWaitAll,
                kBroken);

  if (handler != nullptr) return NotifyHandler(*handler, result);
  Common::Trace(Common::kLogError,
                Error(kNoHandler, "Can't perform JobControl::SafeFinishRun with null handler."));
}

Error JobControl::ApplyErrorContext(const Error& result) const {
  if (result.IsSuccess() || describer_ == nullptr) return result;
  try {
    return MakeContextError(describer_->Describe()).WithReason(result);
  } catch (const Error&) {
    return result;
  }
}

}  // namespace Async
