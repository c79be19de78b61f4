#include "tests/support/async/fakes.h"

#include <gtest/gtest.h>

#include "async/actions/adaptors.h"
#include "async/core/service.h"
#include "async/errors.h"
#include "tests/support/errors.h"
#include "tests/support/wait.h"

namespace Testing {
namespace {

using Common::Error;

Error Run(const std::function<Error()>& body) {
  return ThrownBy([&] { body().ThrowIfFailure(); });
}

// Owns itself until it has completed.
struct DetachedWork final : Async::Work, Async::ActionHandler {
  DetachedWork(std::function<Error()> function, Async::ActionHandler& handler)
      : body(std::move(function)), target(handler) {}

  Error Execute() override { return Run(body); }
  void Completed(const Error& result) override {
    Async::ActionHandler& handler = target;
    delete this;
    handler.Completed(result);
  }

  std::function<Error()> body;
  Async::ActionHandler& target;
};

}  // namespace

Codes CodesOf(const Error& error) {
  Codes codes;
  for (Error link = error; link.IsFailure(); link = link.GetCause())
    codes.push_back(link.GetCode());
  return codes;
}

std::shared_ptr<Async::Job> RunAs(Timing timing, std::function<Error()> body,
                                  Async::ActionHandler& handler) {
  if (timing == Timing::InPlace) return Async::CompleteImmediately(Run(body), handler);
  auto* const work = new DetachedWork(std::move(body), handler);
  return Async::GetService()->Execute(*work, *work);
}

std::unique_ptr<Async::Action> MakeFakeAction(Timing timing, std::function<Error()> body) {
  return Async::MakeAction([timing, body = std::move(body)](Async::ActionHandler& handler) {
    return RunAs(timing, body, handler);
  });
}

class ManualAction::ManualJob final : public Async::BaseJob {
 public:
  ManualJob(ManualAction& owner, Async::ActionHandler& target) : handler(target), owner_(owner) {}

  void Cancel() override {
    std::unique_lock lock(owner_.mutex_);
    ++owner_.cancels_;
    if (owner_.onCancel_ == OnCancel::Ignore) return;
    if (std::erase_if(owner_.pending_, [this](auto& job) { return job.get() == this; }) == 0)
      return;
    lock.unlock();
    handler.Completed(Async::MakeCancelledError());
  }

  Async::ActionHandler& handler;

 private:
  ManualAction& owner_;
};

std::shared_ptr<Async::Job> ManualAction::Execute(Async::ActionHandler& handler) {
  const std::scoped_lock lock(mutex_);
  ++executions_;
  executed_.notify_all();
  return pending_.emplace_back(std::make_shared<ManualJob>(*this, handler));
}

std::unique_ptr<Async::Action> ManualAction::Ref() {
  return Async::MakeAction([this](Async::ActionHandler& handler) { return Execute(handler); });
}

void ManualAction::Complete(const Error& result) {
  std::unique_lock lock(mutex_);
  if (!executed_.wait_for(lock, kEventDeadline, [this] { return !pending_.empty(); })) {
    throw DeadlinePassed("an execution of the manual action");
  }
  Async::ActionHandler& handler = pending_.front()->handler;
  pending_.pop_front();
  lock.unlock();
  handler.Completed(result);
}

int ManualAction::CountExecutions() const {
  const std::scoped_lock lock(mutex_);
  return executions_;
}

int ManualAction::CountCancels() const {
  const std::scoped_lock lock(mutex_);
  return cancels_;
}

void ResultRecorder::Completed(const Error& result) {
  const Error kept = result;
  if (onCompleted_) onCompleted_();
  const std::scoped_lock lock(mutex_);
  EXPECT_FALSE(completed_) << "The handler was completed twice.";
  completed_ = true;
  result_ = kept;
  arrived_.notify_all();
}

bool ResultRecorder::IsCompleted() const {
  const std::scoped_lock lock(mutex_);
  return completed_;
}

Error ResultRecorder::Result() const {
  const std::scoped_lock lock(mutex_);
  EXPECT_TRUE(completed_) << "The handler has not been completed.";
  return result_;
}

Error ResultRecorder::Wait() {
  std::unique_lock lock(mutex_);
  if (!arrived_.wait_for(lock, kEventDeadline, [this] { return completed_; })) {
    throw DeadlinePassed("the result of the action");
  }
  return result_;
}

}  // namespace Testing
