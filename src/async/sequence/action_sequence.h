#pragma once

#include "async/actions/action_executor.h"

namespace Async {

// Runs its actions one after another until one fails; actions that complete in place run in a loop.
// The failure arrives as the cause of kJobContext. One with kStopSequence in its chain, or in a
// cyclic job with kStopCycle, counts as success.
//
// May be executed many times; the jobs share the actions and need nothing else of the sequence.
class ActionSequence : public Action, public ActionExecutor {
 public:
  ActionSequence();

  std::shared_ptr<Job> Execute(ActionHandler& handler) override;

  // Ignores an empty pointer. Thread-safe; a running job picks the action up unless it has ended.
  void Submit(std::shared_ptr<Action> action) override;

  virtual bool IsCyclic() const { return false; }

  // A cyclic job starts over after the last action. Without actions there is no job, only success.
  static std::shared_ptr<Job> StartJob(const ActionSequence& sequence, bool cyclic,
                                       ActionHandler& handler);

 private:
  class ActionList;
  class ActionSequenceJob;

  const std::shared_ptr<ActionList> actions_;
};

}  // namespace Async
