#pragma once

#include "async/actions/action_executor.h"
#include "async/actions/branching.h"
#include "async/actions/future.h"

namespace Async {

class ActionSequence;
class WaitCompletionHandler;

// An action for whose end other work can wait. Ask for the waiting actions before Execute; they
// complete after the handler given to Execute has returned.
class Process : public Action {
 public:
  // Succeeds whatever the result was. Its job ignores Cancel.
  virtual std::unique_ptr<Action> GetCompletionAction() = 0;
  // Completes with the result.
  virtual std::unique_ptr<Action> GetResultAction() = 0;
};

// An action that is written like a script, on one thread, and then executed once. Its actions run
// as a sequence does. The journal may be destroyed once Execute has returned.
class Journal : public Process, public ActionExecutor {
 public:
  Journal();

  std::shared_ptr<Job> Execute(ActionHandler& handler) override;
  std::unique_ptr<Action> GetCompletionAction() override;
  std::unique_ptr<Action> GetResultAction() override;

  void Submit(std::shared_ptr<Action> action) override;
  // The future must hold its action by the time the journal gets there.
  void Submit(const Future<std::unique_ptr<Action>>& action);
  void SubmitIf(Condition condition, std::shared_ptr<Action> then,
                std::shared_ptr<Action> otherwise = MakeSuccessAction());

  // Ends the journal with success if the condition holds when it gets here.
  void FinishIf(Condition condition);

  virtual bool IsCyclic() const { return false; }

 private:
  std::shared_ptr<ActionSequence> NewSegment();

  // Each finish point ends a segment with a branch that owns the next one.
  const std::shared_ptr<ActionSequence> head_;
  std::shared_ptr<ActionSequence> tail_;
  std::shared_ptr<WaitCompletionHandler> completionWaiter_;
  std::shared_ptr<WaitCompletionHandler> resultWaiter_;
};

// Repeats its script until a finish point ends it or an action fails.
class CyclicJournal final : public Journal {
 public:
  bool IsCyclic() const override { return true; }
};

}  // namespace Async
