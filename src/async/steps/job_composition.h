#pragma once

#include <variant>

#include "async/errors.h"
#include "async/steps/step_control.h"
#include "common/diagnostics/assert.h"

namespace Async {
namespace Detail {

// A step handler that calls a member function. It may be reassigned from inside that function.
template <typename T>
// Called on the thread on which the step completes; see StepControl.
class ObjectMethodHandler final : public StepHandler {
 public:
  using ResultStep = Common::Error (T::*)(const Common::Error& previous);
  using PlainStep = Common::Error (T::*)();
  using VoidStep = void (T::*)();
  // Only a ResultStep runs after a failed step. A VoidStep answers success.
  using Method = std::variant<std::monostate, ResultStep, PlainStep, VoidStep>;

  // A placeholder that must never run.
  ObjectMethodHandler() = default;
  ObjectMethodHandler(T* object, Method method) : object_(object), method_(method) {}

  Common::Error Handle(const Common::Error& previous) override {
    if (object_ == nullptr) {
      ZQM_ASSERT_AS(previous.IsFailure(), "Logic broken");
      ZQM_ASSERT_AS(false,
                    "Don't think about rollback in the middle of action. Initialize it from the "
                    "begining.");
      return previous;
    }
    if (const auto* step = std::get_if<ResultStep>(&method_)) return (object_->**step)(previous);
    if (const auto* step = std::get_if<PlainStep>(&method_)) return (object_->**step)();
    if (const auto* step = std::get_if<VoidStep>(&method_)) {
      (object_->**step)();
      return Common::SuccessError;
    }
    return GetDefaultResultError();
  }

  bool AcceptsResult() const override { return std::holds_alternative<ResultStep>(method_); }

 private:
  T* object_ = nullptr;
  Method method_;
};

}  // namespace Detail

// The base of a job T of several steps, whose step handlers are member functions:
//
//   class CopyJob final : public Async::JobComposition<CopyJob> {
//    public:
//     void Start(Async::ActionHandler& handler) {
//       Initialize(handler);
//       PerformStep([this](Async::ActionHandler& h) { return from_.Read(data_, h); },
//                   &CopyJob::OnRead);
//     }
//
//    private:
//     void OnRead() { PerformStep(&CopyJob::Write); }
//     std::shared_ptr<Async::Job> Write(Async::ActionHandler& h) { return to_.Write(data_, h); }
//   };
//
//   return Async::StartJob<CopyJob>(handler, from, to);
//
// Threads are those of StepControl: a member runs on the thread on which the previous step
// completed, one at a time, and Cancel may come from any thread.
// PerformStep is the last thing a member does: the job may be over and gone when it returns.
// StepHandler::Handle tells what a member's answer means.
template <typename T>
class JobComposition : public BaseJob {
 public:
  void Cancel() override { control_->Cancel(); }

 protected:
  using Method = typename Detail::ObjectMethodHandler<T>::Method;
  using ActionMethod = std::shared_ptr<Job> (T::*)(ActionHandler&);

  // Once, before the first step. The job describes its failed steps. `onFailure`, if given, gets
  // the failures that no step's handler accepts.
  void Initialize(ActionHandler& finalHandler, Method onFailure = {}) {
    control_->Initialize(&finalHandler, Bind(onFailure_, onFailure), this);
  }

  // Without `next` the step's result ends the job.
  void PerformStep(Action& action, Method next = {}) {
    control_->PerformStep(action, Bind(next_, next));
  }
  void PerformStep(ActionFunction auto&& function, Method next = {}) {
    control_->PerformStep(function, Bind(next_, next));
  }
  void PerformStep(ActionMethod method, Method next = {}) {
    PerformStep([&](ActionHandler& handler) { return (Self()->*method)(handler); }, next);
  }

  StepControl& GetStepControl() { return *control_; }
  T* Self() { return static_cast<T*>(this); }

 private:
  StepHandler* Bind(Detail::ObjectMethodHandler<T>& handler, Method method) {
    if (std::holds_alternative<std::monostate>(method)) return nullptr;
    return &(handler = {Self(), method});
  }

  const std::shared_ptr<StepControl> control_ = std::make_shared<StepControl>();
  Detail::ObjectMethodHandler<T> next_;
  Detail::ObjectMethodHandler<T> onFailure_;
};

}  // namespace Async
