// How an ActivityListenJob tells what happens to the activities that it follows.
#pragma once

#include "activity/records/activity.h"

namespace Runtime {

// The listen job sets all three to the activity's "ID"; consumers key on the first.
struct ActivityRef {
  Common::Guid id;
  Common::Guid second;
  Common::Guid third;
};

// The events that a listen job is asked for, beyond those that it always gives.
inline constexpr std::uint32_t kResultEvents = 0x1;
inline constexpr std::uint32_t kEscalationEvents = 0x2;
inline constexpr std::uint32_t kProgressEvents = 0x4;
inline constexpr std::uint32_t kAllActivityEvents =
    kResultEvents | kEscalationEvents | kProgressEvents;

// Called on the object store's threads, one call at a time for each job. The arguments are valid
// only during the call. An event about a property comes when the activity is first seen, and again
// whenever the property changes.
class ActivityListener : Common::NonCopyable {
 public:
  using Activity = Duv::History::Plain::Activity;
  using Unit = Por::View::Unit;

  virtual ~ActivityListener() = default;

  // Always, and before the activity's other events.
  virtual void OnActivityAppeared(const Activity& activity) = 0;
  // kResultEvents. The return from a pause is no start.
  virtual void OnActivityStarted(const ActivityRef& activity) = 0;
  // kResultEvents. The job ignores the activity's later changes and its deletion.
  virtual void OnActivityEnded(const ActivityRef& activity) = 0;
  // kProgressEvents.
  virtual void OnProgressChanged(const ActivityRef& activity, const Unit& progress) = 0;
  // kResultEvents.
  virtual void OnBottleneckChanged(const ActivityRef& activity, const Unit& bottleneck) = 0;
  virtual void OnResultChanged(const ActivityRef& activity, const Unit& result) = 0;
  // kResultEvents, when "CompletionResult" holds a failure.
  virtual void OnCompletionError(const ActivityRef& activity, const Unit& error) = 0;
  // kResultEvents and kEscalationEvents together: the activity has paused; this is its last issue.
  virtual void OnInteractionRequired(const ActivityRef& activity, const Unit& issue) = 0;
  // kEscalationEvents. The array is not empty.
  virtual void OnEscalationSolution(const ActivityRef& activity, const Unit& solutions) = 0;
  // Always, unless the job was cancelled or aborted.
  virtual void OnListeningFailed(const Common::Error& error) = 0;
  // Always.
  virtual void OnActivityDeleted(const ActivityRef& activity) = 0;
};

// The base of a listener that cares about few events.
class NullActivityListener : public ActivityListener {
 public:
  void OnActivityAppeared(const Activity&) override {}
  void OnActivityStarted(const ActivityRef&) override {}
  void OnActivityEnded(const ActivityRef&) override {}
  void OnProgressChanged(const ActivityRef&, const Unit&) override {}
  void OnBottleneckChanged(const ActivityRef&, const Unit&) override {}
  void OnResultChanged(const ActivityRef&, const Unit&) override {}
  void OnCompletionError(const ActivityRef&, const Unit&) override {}
  void OnInteractionRequired(const ActivityRef&, const Unit&) override {}
  void OnEscalationSolution(const ActivityRef&, const Unit&) override {}
  void OnListeningFailed(const Common::Error&) override {}
  void OnActivityDeleted(const ActivityRef&) override {}
};

// Forwards every event to a listener that outlives it.
class DelegatingActivityListener : public ActivityListener {
 public:
  explicit DelegatingActivityListener(ActivityListener* target) : target_(target) {}

  void OnActivityAppeared(const Activity& activity) override {
    target_->OnActivityAppeared(activity);
  }
  void OnActivityStarted(const ActivityRef& activity) override {
    target_->OnActivityStarted(activity);
  }
  void OnActivityEnded(const ActivityRef& activity) override { target_->OnActivityEnded(activity); }
  void OnProgressChanged(const ActivityRef& activity, const Unit& progress) override {
    target_->OnProgressChanged(activity, progress);
  }
  void OnBottleneckChanged(const ActivityRef& activity, const Unit& bottleneck) override {
    target_->OnBottleneckChanged(activity, bottleneck);
  }
  void OnResultChanged(const ActivityRef& activity, const Unit& result) override {
    target_->OnResultChanged(activity, result);
  }
  void OnCompletionError(const ActivityRef& activity, const Unit& error) override {
    target_->OnCompletionError(activity, error);
  }
  void OnInteractionRequired(const ActivityRef& activity, const Unit& issue) override {
    target_->OnInteractionRequired(activity, issue);
  }
  void OnEscalationSolution(const ActivityRef& activity, const Unit& solutions) override {
    target_->OnEscalationSolution(activity, solutions);
  }
  void OnListeningFailed(const Common::Error& error) override { target_->OnListeningFailed(error); }
  void OnActivityDeleted(const ActivityRef& activity) override {
    target_->OnActivityDeleted(activity);
  }

 private:
  ActivityListener* const target_;
};

}  // namespace Runtime
