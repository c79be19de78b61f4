// Composed jobs whose members say what comes next instead of starting it, which leaves them free to
// touch the job until they return:
//
//   Step FirstStep() override { return {.action = &MyJob::Read, .next = &MyJob::Check}; }
//   Step Check() { return found_ ? Step{} : Step{.error = MakeNotFoundError()}; }
#pragma once

#include <optional>

#include "async/steps/job_composition.h"

namespace Async {
namespace Detail {

template <typename T>
class ObjectMethodComposition : public JobComposition<T> {
 public:
  struct Step;
  using StepMethod = Step (T::*)();

  // Performs the action, if there is one, and goes on with `next` after a success. With neither an
  // action nor a next step, or with an error and no action, the job ends with `error`. Every member
  // has a default, so that a step names only those it uses.
  struct Step {
    typename JobComposition<T>::ActionMethod action = nullptr;
    std::shared_ptr<Action> actionObject{};
    StepMethod next = nullptr;
    Common::Error error{};
  };

  // Runs the steps up to the first action on this thread. A Common::Error that a step throws is
  // the job's result.
  void Start(ActionHandler& handler) {
    this->Initialize(handler);
    if (const std::optional<Common::Error> end = Advance()) handler.Completed(ToJobResult(*end));
  }

  WorkDescription Describe() const override { return {}; }

 protected:
  explicit ObjectMethodComposition(StepMethod first) : next_(first) {}

 private:
  // The job's result, or nothing when an action was started.
  std::optional<Common::Error> Advance() {
    Step step{.next = next_};
    while (!step.action && !step.actionObject) {
      if (step.error.IsFailure() || step.next == nullptr) return step.error;
      try {
        step = (this->Self()->*step.next)();
      } catch (const Common::Error& thrown) {
        return thrown;
      }
    }

    next_ = step.next;
    typename JobComposition<T>::Method then;
    if (next_ != nullptr)
      then = static_cast<Common::Error (T::*)()>(&ObjectMethodComposition::Continue);
    if (step.action) {
      this->PerformStep(step.action, then);
    } else {
      this->PerformStep(*step.actionObject, then);
    }
    return std::nullopt;
  }

  Common::Error Continue() { return Advance().value_or(Common::SuccessError); }

  StepMethod next_;
};

}  // namespace Detail

// Up to three actions in a row by default. A job overrides the actions that it needs, or any step
// to lead elsewhere, or names a first step of its own.
template <typename T>
class BaseMethodComposition : public Detail::ObjectMethodComposition<T> {
  using Base = Detail::ObjectMethodComposition<T>;
  using This = BaseMethodComposition;

 public:
  using typename Base::Step;

 protected:
  explicit BaseMethodComposition(typename Base::StepMethod first = &This::FirstStep)
      : Base(first) {}

  virtual std::shared_ptr<Job> FirstAction(ActionHandler& handler) {
    return CompleteWithSuccess(handler);
  }
  virtual Step FirstStep() { return {.action = &This::FirstAction, .next = &This::SecondStep}; }

  virtual std::shared_ptr<Job> SecondAction(ActionHandler& handler) {
    return CompleteWithSuccess(handler);
  }
  virtual Step SecondStep() { return {.action = &This::SecondAction, .next = &This::ThirdStep}; }

  virtual std::shared_ptr<Job> ThirdAction(ActionHandler& handler) {
    return CompleteWithSuccess(handler);
  }
  virtual Step ThirdStep() { return {.action = &This::ThirdAction}; }
};

}  // namespace Async
