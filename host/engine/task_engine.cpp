/*
 * Carries out plan commands and plays their runs by the clock: a run is only progress and an
 * outcome written to the store, each write through a Ledger of its own. `runs_` holds the running
 * plans with their start and next step. Commands, signals and the worker thread share it under
 * `mutex_`, which the thread gives up only while it waits. A command changes the store first and
 * `runs_` after, so a write that throws leaves the set of runs as it was.
 */
#include "host/engine/task_engine.h"

#include <algorithm>

#include "activity/activity_utils.h"
#include "activity/errors.h"
#include "activity/messages.h"
#include "activity/records/activity.h"
#include "common/diagnostics/log_level.h"
#include "common/diagnostics/trace.h"
#include "common/thread/lock.h"
#include "host/engine/ledger.h"
#include "host/errors.h"
#include "host/store/service_job.h"
#include "http/errors.h"
#include "por/handle/value_getter.h"
#include "por/query/constraints.h"

namespace Host {
namespace {

using Common::Guid;
using Por::ConstUnit;
using Por::Util::GetValue;

// Between two reports of progress, each of which is a write to the disk.
constexpr std::chrono::milliseconds kStep(500);

Common::Error Cancelled() { return {Duv::kActivityCancelled, Duv::ActivityCancelledKey}; }

Common::Error Interrupted() {
  return Failure("The host stopped before the activity had finished.");
}

// For the destructor and the worker thread, which have no caller to report to, and where an
// exception that got out would end the process.
void TraceFailureOf(const auto& action) {
  if (const Common::Error error = ErrorOf(action); error.IsFailure())
    Common::Trace(Common::kLogError, error);
}

}  // namespace

TaskEngine::TaskEngine(ObjectStore& store, Seconds runLength)
    : store_(store), runLength_(std::chrono::ceil<Clock::duration>(runLength)) {
  // Runs live only in memory, so what the store still has as unfinished belongs to an earlier
  // engine and cannot go on. It is ended before the thread starts and before a new run could be
  // taken for it.
  Write([](Ledger& ledger) { ledger.EndRuns(std::nullopt, Interrupted()); });
  thread_ = std::thread(&TaskEngine::AdvanceRuns, this);
}

TaskEngine::~TaskEngine() {
  {
    // Set under the mutex, so that the thread cannot miss it between testing the flag and starting
    // to wait.
    const Common::ScopedLock lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
  // The thread has been joined, so `runs_` can be read without the lock, and no step can follow
  // the writing of the end.
  if (runs_.empty()) return;
  TraceFailureOf(
      [this] { Write([](Ledger& ledger) { ledger.EndRuns(std::nullopt, Interrupted()); }); });
}

TaskEngine::Command TaskEngine::FindCommand(const Duv::Message& message) {
  using namespace Dori::Protection;
  static constexpr std::pair<Guid, Command> kCommands[] = {
      {kDeployPlanCommandId, Command::kDeployPlan},
      {kDeletePlanCommandId, Command::kDeletePlan},
      {kStartForSubsetCommandId, Command::kStartPlan},
      {kStopPlanCommandId, Command::kStopPlan},
  };
  for (const auto& [requestType, command] : kCommands) {
    if (requestType == message.requestType) return command;
  }
  throw Failure("The task engine has no command " + Common::GuidToString(message.requestType) +
                ".");
}

Guid TaskEngine::Perform(Command command, const Duv::Message& message) {
  switch (command) {
    case Command::kDeployPlan:
      return DeployPlan(message);
    case Command::kDeletePlan:
      return DeletePlan(message);
    case Command::kStartPlan:
      return StartPlan(message);
    case Command::kStopPlan:
      return StopPlan(message);
  }
  throw Failure("The task engine has no such command.");
}

Common::Error TaskEngine::Translate(Duv::Message message, Duv::CommandRoute& route) {
  return ErrorOf([&] {
    // Called only for its check: an unknown command throws here, before the route takes the
    // message.
    FindCommand(message);
    route.message = std::move(message);
  });
}

std::shared_ptr<Async::Job> TaskEngine::ExecuteCommand(Duv::CommandRoute route, Guid& activityId,
                                                       Async::ActionHandler& handler) {
  return ServiceJob::Start(
      [this, message = std::move(route.message), &activityId](const ServiceJob&) {
        // Held from the look at `runs_` to the end of the write, so that two starts of one plan
        // cannot both find it idle. `activityId` is the caller's variable and must outlive this
        // action.
        const Common::ScopedLock lock(mutex_);
        activityId = Perform(FindCommand(message), message);
      },
      handler);
}

void TaskEngine::SetStandbyMode(bool standby) {
  Por::Unit state;
  state.Apply(Por::Is("Host::TaskEngineState"));
  state.Get("Standby").Set(state.GetFactory().CreateBoolean(standby));
  store_.Put(state.GetUnit());
}

Common::Error TaskEngine::SendSignal(const Duv::ActivitySignal& signal) {
  if (signal.code != Duv::ActivitySignal::kCancel)
    return Failure("The task engine has no such signal.");
  const Common::ScopedLock lock(mutex_);
  return Cancel(signal);
}

Guid TaskEngine::DeployPlan(const Duv::Message& message) {
  Guid activityId;
  Write([&](Ledger& ledger) {
    ledger.PutPlan(ConstUnit(message.argument).GetUnit());
    activityId = ledger.RecordCommand(message, "Deploying a backup plan");
  });
  return activityId;
}

Guid TaskEngine::DeletePlan(const Duv::Message& message) {
  const auto planId = GetValue<Guid>(ConstUnit(message.argument));
  Guid activityId;
  Write([&](Ledger& ledger) {
    mutex_.AssertHeld();  // Write runs this at once.
    // The run is ended before the plan is erased, since ending it writes the plan's protection
    // item, which could otherwise come back after its erasure.
    if (runs_.contains(planId)) ledger.EndRuns(planId, Cancelled());
    ledger.ErasePlan(planId);
    activityId = ledger.RecordCommand(message, "Deleting a backup plan");
  });
  runs_.erase(planId);
  return activityId;
}

Guid TaskEngine::StartPlan(const Duv::Message& message) {
  const auto planId = GetValue<Guid>(ConstUnit(message.argument).Get("PlanID"));
  // BeginRun does not look for a run in progress, so this check is what keeps a plan to one at a
  // time.
  if (runs_.contains(planId)) throw Common::Error(Http::kConflict, "The plan is already running.");
  Guid activityId;
  Write([&](Ledger& ledger) { activityId = ledger.BeginRun(planId, message); });
  const Clock::time_point now = Clock::now();
  // A run shorter than kStep is first due at its end: one of 200 ms is looked at after 200 ms, not
  // 500. The thread may be asleep until a later step, or with no time limit, so it has to be
  // woken.
  runs_[planId] = {now, now + std::min<Clock::duration>(kStep, runLength_)};
  wake_.notify_one();
  return activityId;
}

Guid TaskEngine::StopPlan(const Duv::Message& message) {
  const auto planId = GetValue<Guid>(ConstUnit(message.argument));
  Guid activityId;
  Write([&](Ledger& ledger) {
    mutex_.AssertHeld();  // Write runs this at once.
    // Stopping a plan that is not running ends nothing, but the command is still recorded as a
    // success.
    if (runs_.contains(planId)) ledger.EndRuns(planId, Cancelled());
    activityId = ledger.RecordCommand(message, "Stopping a backup plan");
  });
  runs_.erase(planId);
  return activityId;
}

void TaskEngine::Write(const std::function<void(Ledger&)>& changes) {
  store_.Change([&](ObjectStore::Transaction& transaction) {
    Ledger ledger(store_, transaction);
    changes(ledger);
  });
}

Common::Error TaskEngine::Cancel(const Duv::ActivitySignal& signal) {
  return ErrorOf([&] {
    mutex_.AssertHeld();  // ErrorOf runs this at once.
    const ConstUnit activity(
        store_.FindFirst(*Duv::Util::MakeActivityPattern(signal.activityId).pattern));
    if (!activity) throw Common::Error(Duv::kActivityNotFound, Duv::ActivityNotFoundKey);
    // A signal that comes after the end is no error and changes nothing.
    if (GetValue<Por::DWord>(activity.Get("State")) == Duv::ActivityState::kCompleted) return;

    // Both activities of a run carry the plan's id, so cancelling either one ends the whole run.
    const auto planId = GetValue<Guid>(activity.Get(".Environment.ProtectionPlanID"));
    const auto reason = Por::Util::GetValueIfPresent<Common::Error>(ConstUnit(signal.reason));
    // A reason that is missing or no failure gives way to Cancelled, because EndRuns would take
    // success for a finished backup and add a recovery point.
    Write(
        [&](Ledger& ledger) { ledger.EndRuns(planId, reason.IsFailure() ? reason : Cancelled()); });
    runs_.erase(planId);
  });
}

// A step that cannot be written is made up for by the next.
void TaskEngine::Advance(Guid planId, Run& run) {
  const Clock::time_point now = Clock::now();
  const Clock::time_point end = run.start + runLength_;
  // Set before the write, so that a failed write is followed by a pause and not by an immediate
  // retry. A run of 1.2 s has steps at about 0.5, 1.0 and 1.2 s; past the end, the next step
  // matters only if ending the run fails.
  run.nextStep = now < end ? std::min(now + kStep, end) : now + kStep;
  if (now < end) {
    // Being before the end means that the length is above zero, so the division holds, and that
    // the share is below 1. At 0.5 s of 1.2 s the figure is 41, and 100 is left to EndRuns.
    const double done = Seconds(now - run.start) / runLength_;
    Write([&](Ledger& ledger) {
      ledger.SetProgress(planId, static_cast<std::uint32_t>(done * Ledger::kProgressTotal));
    });
  } else {
    Write([&](Ledger& ledger) { ledger.EndRuns(planId, {}); });
    // Destroys `run`, which must not be used after this. The plan's id is passed by value because
    // the caller's is the key of the erased entry.
    runs_.erase(planId);
  }
}

void TaskEngine::AdvanceRuns() {
  Common::UniqueLock lock(mutex_);
  while (!stopping_) {
    // Each pass takes at most one step, that of the run due first, and searches anew, as commands
    // may have changed `runs_` during the wait.
    const auto next =
        std::ranges::min_element(runs_, {}, [](const auto& run) { return run.second.nextStep; });
    if (next == runs_.end()) {
      wake_.wait(lock.Native());
      continue;
    }
    // Also when a step is overdue, the pause lets commands in.
    const Clock::time_point due = next->second.nextStep;
    if (due <= Clock::now()) {
      TraceFailureOf([&] {
        mutex_.AssertHeld();  // TraceFailureOf runs this at once.
        Advance(next->first, next->second);
      });
    }
    // Advance may have erased the entry, so only the copied `due` is used here. After a step it
    // lies in the past, and the wait is cut to 1 ms; otherwise it lasts until the step is due or a
    // command wakes the thread.
    wake_.wait_until(lock.Native(), std::max(due, Clock::now() + std::chrono::milliseconds(1)));
  }
}

}  // namespace Host
