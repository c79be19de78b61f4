/*
 * Starts a plan and finds, among the activities that follow, the one that is the actual backup. A
 * newly made process GUID ties the two steps together: the command is sent under it, and the
 * listener asks for backup activities whose parent process it is. The listener's callbacks record
 * what they find and then end the job, while the calling thread sleeps on an event that the job's
 * completion sets.
 */
#include "rest/plans/plan_run.h"

#include "activity/activity_listen_job.h"
#include "activity/activity_search.h"
#include "activity/activity_utils.h"
#include "async/errors.h"
#include "common/thread/event.h"
#include "por/serialize/to_unit.h"
#include "protection/commands.h"
#include "rest/plans/commands.h"

namespace ZqmRestApi {
namespace {

using Common::Guid;
using Dori::Protection::kPlanBackupCommandId;
using Runtime::ServiceHolder;

Por::Unit MakeStartArgument(const Guid& planId, std::uint32_t taskNumber,
                            const std::string& triggeredBy) {
  const Por::Unit argument(Por::kCompositeTag);
  const auto& factory = argument.GetFactory();
  argument.Get("PlanID").SetGuid(planId);
  argument.Get("TaskNumber").SetDWord(taskNumber);
  argument.Get("Inclusions").Set(factory.CreateArray());
  argument.Get("Exclusions").Set(factory.CreateArray());
  if (!triggeredBy.empty()) {
    argument.Get("TriggeredBy").Set(Por::Serialization::SerializeToUnit(triggeredBy, factory));
  }
  return argument;
}

// The parent process keeps out the runs that others started, and the command id keeps out other
// activities of the same process.
Dml::ViewSpec MakeRunQuery(const Guid& process) {
  const Por::Unit pattern = Duv::Util::MakeActivityTypePattern();
  pattern.Get(".Details.CommandID").SetGuid(kPlanBackupCommandId);
  pattern.Get(".Origin.ParentProcess").SetGuid(process);
  return Dml::ViewSpec(pattern.GetUnitPtr());
}

// Good for one Wait: the job, the event and the found id are not reset.
class WaitFirstBusinessChild final : private Runtime::NullActivityListener,
                                     private Async::ActionHandler {
 public:
  WaitFirstBusinessChild(const Guid& process, const ServiceHolder& services)
      : job_(MakeRunQuery(process), this, services.GetPostOffice(), services.GetUnitFactory(),
             Runtime::kAllActivityEvents) {}

  Guid Wait(std::chrono::milliseconds patience) {
    job_.Start(*this);
    const bool gaveUp = !ended_.Wait(patience.count());
    if (gaveUp) {
      job_.Cancel();
      // Cancelling only asks the job to end. It holds references to this object until it calls
      // Completed, so returning earlier would destroy the members under it.
      ended_.Wait();
    }
    // A found id outweighs the job's result, as finding it cancels the job. Without one, a
    // cancellation is forgiven only if the timeout here caused it, and the null GUID is returned;
    // other failures are thrown.
    if (found_.IsNull() && !(gaveUp && result_.Contains(Async::kCancelled))) {
      result_.ThrowIfFailure();
    }
    return found_;
  }

 private:
  void OnActivityAppeared(const Activity& activity) override {
    // Not through the record's getters, which throw for an activity that has no kind.
    const auto kind =
        Por::ConstDataAccessor(&activity.Branch())["Details"]["Specific"].GetOr(Common::String());
    // More activities may be reported before the cancellation takes effect, and the first match
    // has to stay.
    if (!found_.IsNull() || kind != Duv::History::Plain::kBusinessActivity) return;
    found_ = activity.GetID();
    job_.Cancel();
  }

  void Completed(const Common::Error& result) override {
    // Stored before the event is set, because the waiting thread reads it as soon as it wakes.
    result_ = result;
    ended_.Set();
  }

  Runtime::ActivityListenJob job_;
  Common::Event ended_{/*manualReset=*/true, /*initiallySignalled=*/false};
  // The job's until it has ended.
  Guid found_;
  Common::Error result_;
};

}  // namespace

Guid StartPlanAndWaitFirstBusinessChild(const Guid& planId, const ServiceHolder& services,
                                        const std::string& triggeredBy, std::uint32_t taskNumber,
                                        std::chrono::milliseconds patience) {
  const Guid process = Common::GenerateGuid();
  SendCommand(process, Dori::Protection::kStartForSubsetCommandId,
              MakeStartArgument(planId, taskNumber, triggeredBy), services);
  return WaitFirstBusinessChild(process, services).Wait(patience);
}

std::vector<Guid> FindRunningPlanActivities(const Guid& planId, const ServiceHolder& services) {
  // A paused run counts too, so RunBackupPlan answers 409 for it and does not start a second one.
  return Dori::Protection::CollectPlanActivityIDs(
      planId, {Duv::ActivityState::kRunning, Duv::ActivityState::kPaused},
      *services.GetPostOffice(), *services.GetUnitFactory(), kPlanBackupCommandId);
}

}  // namespace ZqmRestApi
