/*
 * Turns an object store's news about activities into calls on a listener. The job subscribes and
 * then reads news in a cycle; an activity that has an "ID" gets a translator, kept under that
 * "ID", which holds the last state. A change is merged into that state, and a table of rules finds
 * the properties that changed and the events that were asked for. Translators report to the job,
 * which passes the events on and drops a translator when the end of its activity is reported.
 */
#include "activity/activity_listen_job.h"

#include <string>
#include <utility>

#include "activity/errors.h"
#include "common/diagnostics/trace.h"
#include "dml/actions/actions.h"
#include "por/merge/merge.h"

namespace Runtime {

using Duv::History::Plain::Activity;
using Por::ConstDataAccessor;
using Por::Util::GetValue;
using Por::View::Unit;

// Keeps the state of one activity and turns the changes of its properties into events.
class ActivityEventTranslator {
 public:
  ActivityEventTranslator(ActivityListener& listener, std::uint32_t events, const Activity& state)
      : listener_(listener), events_(events), state_(state) {}

  // The unit is the one that the state was copied from.
  void Created(const Unit& unit) {
    listener_.OnActivityAppeared(state_);
    for (const Rule& rule : kRules) {
      if (IsAskedFor(rule.events)) InterpertProperty(rule, unit);
    }
  }

  void Changed(const Unit& difference) {
    const Activity previous = state_;
    const auto& factory = previous.Factory();
    // Merged before the rules run, so that a handler sees the whole change; ReportLastIssue, for
    // one, reads `state_` rather than its arguments. `previous` keeps the old values for the
    // comparison.
    state_ = Activity(
        Activity::Context(Por::Util::Merge(previous.Branch(), difference, factory), factory));
    for (const Rule& rule : kRules) {
      if (IsAskedFor(rule.events)) InterpretProperty(rule, previous.Branch());
    }
  }

  void Deleted() { listener_.OnActivityDeleted(GetRef()); }

 private:
  struct Rule {
    const char* property;
    std::uint32_t events;
    void (ActivityEventTranslator::*handle)(const Unit& previous, const Unit& current);
  };
  // In the order of their events.
  static const Rule kRules[6];

  // With `events_` 0x3, kEscalationEvents (0x2) leaves 0x2 and passes, and kProgressEvents (0x4)
  // leaves 0 and does not.
  bool IsAskedFor(std::uint32_t events) const { return (events_ & events) != 0; }

  ActivityRef GetRef() const {
    const Common::Guid id = state_.GetID();
    return {id, id, id};
  }

  // At first sight. The misspelt name is the one by which logs know this place.
  void InterpertProperty(const Rule& rule, const Unit& activity) {
    const ConstDataAccessor value = ConstDataAccessor(&activity)[rule.property];
    // There is no earlier value, so the present one stands for both. An activity first seen
    // running was therefore not paused before, and OnState reports its start.
    if (value.IsValid()) Apply(rule, value, value, Common::LineTag::Here());
  }

  // After a change. A property that was missing before fails, and so gives no event.
  void InterpretProperty(const Rule& rule, const Unit& previousActivity) {
    const ConstDataAccessor previous = ConstDataAccessor(&previousActivity)[rule.property];
    const ConstDataAccessor current = ConstDataAccessor(&state_.Branch())[rule.property];
    if (current.IsValid() && current != previous)
      Apply(rule, previous, current, Common::LineTag::Here());
  }

  void Apply(const Rule& rule, const ConstDataAccessor& previous, const ConstDataAccessor& current,
             const Common::LineTag& where) {
    // One bad property must not keep the other rules from running. Fetching the units is inside as
    // well, so that an accessor that fails is traced like a handler that throws.
    try {
      (this->*rule.handle)(previous.GetUnit(), current.GetUnit());
    } catch (const Common::Error& cause) {
      const std::string text = "[ActivityEventTranslator] Failed to interpret property '" +
                               std::string(rule.property) + "'";
      Common::Trace(Common::kLogError,
                    Common::Error(kCannotInterpretProperty, text, where).WithReason(cause));
    }
  }

  template <void (ActivityListener::*kEvent)(const ActivityRef&, const Unit&)>
  void Forward(const Unit&, const Unit& current) {
    (listener_.*kEvent)(GetRef(), current);
  }

  void OnSolutions(const Unit&, const Unit& current) {
    const auto* solutions = Por::AsArray(current);
    if (solutions != nullptr && !solutions->IsEmpty())
      listener_.OnEscalationSolution(GetRef(), current);
  }

  void OnCompletionResult(const Unit&, const Unit& current) {
    if (GetValue<Common::Error>(current).IsFailure())
      listener_.OnCompletionError(GetRef(), current);
  }

  void OnState(const Unit& previous, const Unit& current) {
    using namespace Duv::ActivityState;
    const bool wasPaused = GetValue<std::uint32_t>(previous) == kPaused;
    const auto state = GetValue<std::uint32_t>(current);
    if (state == kRunning && !wasPaused) listener_.OnActivityStarted(GetRef());
    if (state == kPaused && IsAskedFor(kEscalationEvents)) ReportLastIssue();
    // Last, because the job drops this translator from its map during the call; the shared pointer
    // of the running Created or Changed keeps it alive for the remaining rules.
    if (state == kCompleted) listener_.OnActivityEnded(GetRef());
  }

  void ReportLastIssue() {
    if (!state_.HasEscalatedIssue()) return;
    const Por::ConstUnit issues(state_.GetEscalatedIssue());
    if (!issues.IsArray() || issues.GetArraySize() == 0) return;
    listener_.OnInteractionRequired(GetRef(),
                                    issues.GetElement(issues.GetArraySize() - 1).GetUnit());
  }

  ActivityListener& listener_;
  const std::uint32_t events_;
  Activity state_;
};

// A change that sets both "Result" and "State" thus reports the result before the end.
// "Bottleneck" comes after "State", so its event can still follow OnActivityEnded within one
// change.
const ActivityEventTranslator::Rule ActivityEventTranslator::kRules[] = {
    {"Progress", kProgressEvents,
     &ActivityEventTranslator::Forward<&ActivityListener::OnProgressChanged>},
    {"EscalationSolution", kEscalationEvents, &ActivityEventTranslator::OnSolutions},
    {"Result", kResultEvents,
     &ActivityEventTranslator::Forward<&ActivityListener::OnResultChanged>},
    {"CompletionResult", kResultEvents, &ActivityEventTranslator::OnCompletionResult},
    {"State", kResultEvents, &ActivityEventTranslator::OnState},
    {"Bottleneck", kResultEvents,
     &ActivityEventTranslator::Forward<&ActivityListener::OnBottleneckChanged>},
};

ActivityListenJob::ActivityListenJob(Dml::ViewSpec view, ActivityListener* listener,
                                     Dml::PostOffice* postOffice,
                                     const Por::Construction::UnitFactory* factory,
                                     std::uint32_t events)
    : DelegatingActivityListener(listener),
      view_(std::move(view)),
      postOffice_(postOffice),
      factory_(factory),
      events_(events) {}

void ActivityListenJob::Start(Async::ActionHandler& handler) {
  // Needed first, since Completed uses it and may be called before PerformStep returns.
  handler_ = &handler;
  Initialize(*this);
  // The rows already there reach Read, which treats them as created. `subscription_` is filled for
  // ReadNews, which dereferences it.
  Dml::Actions::Subscribe subscribe(Common::LineTag::Here(), view_, *this, subscription_,
                                    postOffice_);
  PerformStep(subscribe, &ActivityListenJob::ReadNews);
}

void ActivityListenJob::ReadNews() {
  Dml::Actions::ReadNewsCyclic read(*subscription_, *this);
  PerformStep(read);
}

void ActivityListenJob::Created(const Unit& object) {
  const Activity activity(Activity::Context(object, *factory_));
  if (!activity.HasID()) return;
  // The conversion is made here because the base is private, and make_shared could not make it.
  // Reporting to the job lets its OnActivityEnded see the end first.
  ActivityListener& self = *this;
  const auto translator = std::make_shared<ActivityEventTranslator>(self, events_, activity);
  // Entered before its first events: an activity first seen completed ends inside Created, and the
  // erase must find the entry. A second creation with the same "ID" replaces the old translator.
  translators_[activity.GetID()] = translator;
  translator->Created(object);
}

void ActivityListenJob::Changed(const Unit& key, const Unit& difference) {
  // News without a translator, such as that of an ended activity, is ignored.
  if (const auto translator = FindTranslator(key)) translator->Changed(difference);
}

void ActivityListenJob::Deleted(const Unit& key) {
  if (const auto translator = FindTranslator(key)) translator->Deleted();
}

std::shared_ptr<ActivityEventTranslator> ActivityListenJob::FindTranslator(const Unit& key) const {
  const auto found = translators_.find(GetValue<Common::Guid>(key));
  return found != translators_.end() ? found->second : nullptr;
}

void ActivityListenJob::OnActivityEnded(const ActivityRef& activity) {
  // Erased first, so that the entry is gone even if the listener throws. The translator passes
  // `activity` as a temporary of its own making, so the erase leaves it valid.
  translators_.erase(activity.id);
  DelegatingActivityListener::OnActivityEnded(activity);
}

void ActivityListenJob::Completed(const Common::Error& result) {
  const bool stopped = result.Contains(Async::kCancelled) || result.Contains(Async::kAborted) ||
                       result.Contains(Async::kInterrupted);
  try {
    if (result.IsFailure() && !stopped) OnListeningFailed(result);
  } catch (const Common::Error& thrown) {
    // Whoever waits for the job must hear of its end all the same.
    Common::Trace(Common::kLogError, thrown);
  }
  // Last, because the job's owner may destroy it once the handler has been called.
  handler_->Completed(result);
}

}  // namespace Runtime
