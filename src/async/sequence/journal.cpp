/*
 * Builds a script as a chain of action sequences and runs it from the first one. Submitted actions
 * go to the last segment, and each finish point closes that segment with a branch to a new one.
 * Execute puts the waiters that were asked for between the job and the caller's handler.
 */
#include "async/sequence/journal.h"

#include "async/actions/adaptors.h"
#include "async/errors.h"
#include "async/sequence/action_sequence.h"
#include "async/sync/wait_completion_handler.h"

namespace Async {

Journal::Journal() : head_(std::make_shared<ActionSequence>()), tail_(head_) {}

std::shared_ptr<Job> Journal::Execute(ActionHandler& handler) {
  ActionHandler* effective = &handler;
  for (WaitCompletionHandler* waiter : {completionWaiter_.get(), resultWaiter_.get()}) {
    // With both waiters, the completion waiter is given the caller's handler and the result waiter
    // is given the completion waiter, so the job itself reports to the result waiter.
    if (waiter != nullptr) waiter->SetHandler(std::exchange(effective, waiter));
  }

  using Waiter = std::shared_ptr<WaitCompletionHandler>;
  using Data = Detail::ConsolidatedData<std::shared_ptr<ActionSequence>, Waiter, Waiter>;
  // The sequence job takes its handler by reference, so the waiters must stay alive with the job
  // even if the journal is gone.
  const auto data = std::make_shared<Data>(Data{head_, completionWaiter_, resultWaiter_, {}});
  return AttachLifeCycleData(ActionSequence::StartJob(*head_, IsCyclic(), *effective), data);
}

std::unique_ptr<Action> Journal::GetCompletionAction() {
  // Later calls share this waiter. One first made after Execute would not be in that job's chain
  // of handlers.
  if (!completionWaiter_) completionWaiter_ = std::make_shared<WaitCompletionHandler>();
  return completionWaiter_->CreateUncancellableWaitAction();
}

std::unique_ptr<Action> Journal::GetResultAction() {
  if (!resultWaiter_) {
    resultWaiter_ = std::make_shared<WaitCompletionHandler>();
    resultWaiter_->SetResultPropagation(true);
  }
  return resultWaiter_->CreateWaitAction();
}

void Journal::Submit(std::shared_ptr<Action> action) { tail_->Submit(std::move(action)); }

void Journal::Submit(const Future<std::unique_ptr<Action>>& action) {
  Submit(std::make_shared<Detail::FutureActionAdaptor>(action));
}

void Journal::SubmitIf(Condition condition, std::shared_ptr<Action> then,
                       std::shared_ptr<Action> otherwise) {
  Submit(std::make_shared<BranchingAction>(std::move(condition), std::move(then),
                                           std::move(otherwise)));
}

void Journal::FinishIf(Condition condition) {
  // Mere success would start a cyclic journal over; the stop code travels up to its first segment.
  std::shared_ptr<Action> finish =
      IsCyclic() ? MakeImmediateResultAction(GetSequenceError()) : MakeSuccessAction();
  // The tail must be replaced first: the branch goes into the old segment and takes the new one as
  // its other side, which later submissions then fill.
  const std::shared_ptr<ActionSequence> ended = NewSegment();
  ended->Submit(std::make_shared<BranchingAction>(std::move(condition), std::move(finish), tail_));
}

std::shared_ptr<ActionSequence> Journal::NewSegment() {
  return std::exchange(tail_, std::make_shared<ActionSequence>());
}

}  // namespace Async
