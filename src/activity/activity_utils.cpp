#include "activity/activity_utils.h"

#include "activity/errors.h"
#include "activity/messages.h"
#include "activity/records/activity.h"
#include "activity/records/progress.h"
#include "async/control/waiting.h"
#include "async/steps/job_composition.h"
#include "async/steps/one_step_job.h"
#include "common/text/format_message.h"
#include "dml/actions/actions.h"
#include "dml/actions/persist_actions.h"
#include "por/merge/merge.h"
#include "por/ops/copy.h"
#include "por/ops/traits.h"
#include "por/query/constraints.h"

namespace Duv::Util {
namespace {

using Async::ActionHandler;
using Common::Error;
using Common::LineTag;
using History::Plain::Activity;
using Por::ConstDataAccessor;
using Por::Construction::UnitFactory;
using Por::Construction::UnitPtr;
using Por::View::Unit;

Error MakeError(Common::ErrorCode code, Common::ErrorText text, LineTag where = LineTag::Here()) {
  return {code, text, {{Async::kTraceLevelField, 1}}, where};
}

// The readers write the members during a step and Continue reads them after it, so nothing locks.
class ActivityCompletionJob final : public Async::JobComposition<ActivityCompletionJob>,
                                    private Dml::ReportReader,
                                    private Dml::SubscriptionReader {
 public:
  ActivityCompletionJob(const LineTag& site, const Dml::ViewSpec& view, UnitPtr& activity,
                        Dml::PostOffice& postOffice, const UnitFactory& factory)
      : factory_(factory),
        activity_(activity),
        subscribe_(site, view, *this, subscription_, &postOffice) {}

  void Start(ActionHandler& handler) {
    Initialize(handler);
    PerformStep(subscribe_, &ActivityCompletionJob::Continue);
  }

 private:
  using ReportReader::Read;
  using SubscriptionReader::Changed;
  using SubscriptionReader::Created;
  using SubscriptionReader::Deleted;

  Error Continue() {
    if (completed_) return Async::GetStepsFinishedError();
    if (failure_.IsFailure()) return failure_;
    if (deleted_) return MakeError(kActivityNotFound, ActivityDeletedKey);
    Dml::Actions::ReadNews read(*subscription_, *this);
    PerformStep(read, &ActivityCompletionJob::Continue);
    return Common::SuccessError;
  }

  void Read(const Unit& row) override { Created(row); }

  void Created(const Unit& object) override {
    deleted_ = false;
    Update([&] { return Por::Util::CopyUnit(object, factory_); });
  }

  void Changed(const Unit&, const Unit& difference) override {
    if (activity_) Update([&] { return Por::Util::Merge(*activity_, difference, factory_); });
  }

  void Deleted(const Unit&) override { deleted_ = true; }

  // The completion or a failure, whichever comes first, decides the job's result.
  void Update(auto makeState) {
    const bool decided = completed_ || failure_.IsFailure();
    try {
      activity_ = makeState();
      if (!decided) completed_ = IsCompleted(*activity_);
    } catch (const Error& error) {
      if (!decided) failure_ = error;
    }
  }

  static bool IsCompleted(const Unit& activity) {
    const ConstDataAccessor state = ConstDataAccessor(&activity)["State"];
    return state.IsValid() && state.Get<std::uint32_t>() == ActivityState::kCompleted;
  }

  const UnitFactory& factory_;
  UnitPtr& activity_;
  std::unique_ptr<Dml::Subscription> subscription_;
  Dml::Actions::Subscribe subscribe_;
  bool completed_ = false;
  bool deleted_ = false;
  Error failure_;
};

class ActivityCompletionResultJob final : public Async::OneStepJob {
 public:
  explicit ActivityCompletionResultJob(Error& completionResult)
      : completionResult_(completionResult) {}

  void Start(const LineTag& site, const Dml::ViewSpec& view, Dml::PostOffice& postOffice,
             const UnitFactory& factory, ActionHandler& outer) {
    OneStepJob::Start(
        [&](ActionHandler& handler) {
          return StartActivityCompletionJob(site, view, activity_, postOffice, factory, handler);
        },
        outer);
  }

 private:
  Error Completed() override {
    if (!activity_) return MakeError(kNoCompletedActivity, NoCompletedActivityKey);
    const ConstDataAccessor value = ConstDataAccessor(activity_.get())["CompletionResult"];
    if (!value.IsValid()) return MakeError(kNoCompletionResult, NoCompletionResultKey);
    try {
      completionResult_ = value.Get<Error>();
    } catch (const Error& cause) {
      return MakeError(kNoCompletionResult, NoCompletionResultKey).WithReason(cause);
    }
    return Common::SuccessError;
  }

  Error& completionResult_;
  UnitPtr activity_;
};

class ActivityEntryAccessJob final : public Async::OneStepJob {
 public:
  ActivityEntryAccessJob(const Por::Title& property, UnitPtr& result, const UnitFactory& factory)
      : property_(property), result_(result), factory_(factory) {}

  void Execute(const Dml::ViewSpec& view, Dml::PostOffice& postOffice, ActionHandler& outer) {
    const LineTag site = LineTag::Here();
    Start(
        [&](ActionHandler& handler) {
          return Dml::PersistActions::FindPlainObject(site, view, &entry_, &postOffice, &factory_,
                                                      handler);
        },
        outer);
  }

 private:
  Error Completed() override {
    if (!entry_) return MakeError(kActivityNotFound, ActivityNotFoundKey);
    const ConstDataAccessor value = ConstDataAccessor(entry_.get())[property_];
    if (!value.IsValid()) {
      return MakeError(kNoActivityProperty,
                       Common::FormatMessage(NoActivityPropertyKey, property_.ToString()));
    }
    result_ = Por::Util::CopyUnit(value.GetUnit(), factory_);
    return Common::SuccessError;
  }

  const Por::Title property_;
  UnitPtr& result_;
  const UnitFactory& factory_;
  UnitPtr entry_;
};

}  // namespace

Por::Unit MakeActivityTypePattern() {
  Por::Unit pattern;
  pattern.Apply(Por::Is(Activity::GetTypeName()));
  return pattern;
}

Dml::ViewSpec MakeActivityPattern(const Common::Guid& activityId) {
  const Por::Unit pattern = MakeActivityTypePattern();
  pattern.GetProperty(Activity::IDTitle()).SetGuid(activityId);
  return Dml::ViewSpec(pattern.GetUnitPtr());
}

bool IsInfiniteProgress(const Unit& progress) {
  return Por::Util::HasTraitWithValue(progress, "Is",
                                      History::Plain::InfiniteProgress::GetTypeName());
}

Error GetActivityCompletionResult(const LineTag& site, const Common::Guid& activityId,
                                  Error& completionResult, Dml::PostOffice& postOffice,
                                  const UnitFactory& factory) {
  return Async::PerformAndWait([&](ActionHandler& handler) {
    return StartActivityCompletionResultJob(site, activityId, completionResult, postOffice, factory,
                                            handler);
  });
}

Error ReadActivityResult(const Common::Guid& activityId, UnitPtr& result,
                         Dml::PostOffice& postOffice, const UnitFactory& factory) {
  return Async::PerformAndWait([&](ActionHandler& handler) {
    return StartActivityEntryAccessJob(MakeActivityPattern(activityId), "Result", result,
                                       postOffice, factory, handler);
  });
}

std::shared_ptr<Async::Job> StartActivityCompletionJob(const LineTag& site,
                                                       const Dml::ViewSpec& view, UnitPtr& activity,
                                                       Dml::PostOffice& postOffice,
                                                       const UnitFactory& factory,
                                                       ActionHandler& handler) {
  return Async::StartJob<ActivityCompletionJob>(handler, site, view, activity, postOffice, factory);
}

std::shared_ptr<Async::Job> StartActivityCompletionResultJob(
    const LineTag& site, const Common::Guid& activityId, Error& completionResult,
    Dml::PostOffice& postOffice, const UnitFactory& factory, ActionHandler& handler) {
  const auto job = std::make_shared<ActivityCompletionResultJob>(completionResult);
  job->Start(site, MakeActivityPattern(activityId), postOffice, factory, handler);
  return job;
}

std::shared_ptr<Async::Job> StartActivityEntryAccessJob(const Dml::ViewSpec& view,
                                                        const Por::Title& property, UnitPtr& result,
                                                        Dml::PostOffice& postOffice,
                                                        const UnitFactory& factory,
                                                        ActionHandler& handler) {
  const auto job = std::make_shared<ActivityEntryAccessJob>(property, result, factory);
  job->Execute(view, postOffice, handler);
  return job;
}

}  // namespace Duv::Util
