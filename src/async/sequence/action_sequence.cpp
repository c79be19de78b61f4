/*
 * Runs a shared, growing list of actions one at a time. StartJob starts a job on the list, Process
 * performs the action at the current position, and Completed moves on, starts over or ends the
 * job. The next action is requested from the tail recursion controller, not performed inside
 * Completed, so actions that complete in place do not deepen the stack.
 */
#include "async/sequence/action_sequence.h"

#include <vector>

#include "async/control/job_control.h"
#include "async/control/tail_recursion.h"
#include "async/errors.h"
#include "common/thread/lock.h"

namespace Async {

// Only grows, so an action lives as long as the list.
class ActionSequence::ActionList {
 public:
  void Append(std::shared_ptr<Action> action) {
    const Common::ScopedLock lock(mutex_);
    actions_.push_back(std::move(action));
  }

  // Null past the end.
  Action* At(std::size_t position) const {
    const Common::ScopedLock lock(mutex_);
    // The pointer outlives the lock: when the vector grows it moves the shared pointers, not the
    // actions.
    return position < actions_.size() ? actions_[position].get() : nullptr;
  }

 private:
  mutable Common::PlainMutex mutex_;
  std::vector<std::shared_ptr<Action>> actions_ ZQM_GUARDED_BY(mutex_);
};

class ActionSequence::ActionSequenceJob final
    : public BaseJob,
      public std::enable_shared_from_this<ActionSequenceJob>,
      private ActionHandler,
      private TailRecursionController {
 public:
  ActionSequenceJob(std::shared_ptr<const ActionList> actions, bool cyclic)
      : actions_(std::move(actions)), cyclic_(cyclic) {}

  void Start(ActionHandler& outer) {
    outer_ = &outer;
    RunProcessing();
  }

  void Cancel() override { control_.Cancel(); }

 private:
  std::shared_ptr<void> GetLifeHolder() override { return shared_from_this(); }
  void Process() override { control_.Perform(*actions_->At(position_), *this, this); }

  void Completed(const Common::Error& result) override {
    if (result.IsFailure()) {
      // A plain sequence passes kStopCycle on as a failure, so the code can climb out of nested
      // plain sequences to the cyclic one.
      const bool stop = result.Contains(kStopSequence) || (cyclic_ && result.Contains(kStopCycle));
      return outer_->Completed(stop ? Common::SuccessError : result);
    }
    // The list is asked again after each success, so late submissions are found. With two actions,
    // position 1 becomes 2, At gives null, and a cyclic job returns to 0.
    if (actions_->At(++position_) == nullptr) {
      if (!cyclic_) return outer_->Completed(Common::SuccessError);
      position_ = 0;
    }
    RequestProcessing();
  }

  ActionHandler* outer_ = nullptr;
  const std::shared_ptr<const ActionList> actions_;
  const bool cyclic_;
  std::size_t position_ = 0;
  JobControl control_;
};

ActionSequence::ActionSequence() : actions_(std::make_shared<ActionList>()) {}

std::shared_ptr<Job> ActionSequence::Execute(ActionHandler& handler) {
  return StartJob(*this, IsCyclic(), handler);
}

void ActionSequence::Submit(std::shared_ptr<Action> action) {
  if (action) actions_->Append(std::move(action));
}

std::shared_ptr<Job> ActionSequence::StartJob(const ActionSequence& sequence, bool cyclic,
                                              ActionHandler& handler) {
  // Process dereferences its action unchecked. As the list never shrinks, this one test also
  // covers a cyclic job's return to 0.
  if (sequence.actions_->At(0) == nullptr) return CompleteWithSuccess(handler);
  return Async::StartJob<ActionSequenceJob>(handler, sequence.actions_, cyclic);
}

}  // namespace Async
