// The contract of every asynchronous operation: an action, executed with a handler, starts a job
// and reports exactly one result to that handler.
#pragma once

#include <concepts>
#include <memory>
#include <type_traits>
#include <utility>

#include "async/core/job.h"
#include "common/error/error.h"

namespace Async {

class ActionHandler : Common::NonCopyable {
 public:
  virtual ~ActionHandler() = default;

  // Called on any thread. It may destroy the job, the handler and their owner, so whoever calls it
  // touches none of them afterwards.
  virtual void Completed(const Common::Error& result) = 0;
};

class Action : Common::NonCopyable {
 public:
  virtual ~Action() = default;

  // Starts the work. The handler, which must live until then, is completed exactly once, possibly
  // before this returns; the job may then be empty. After a thrown Common::Error no completion
  // follows. The action may be destroyed as soon as this has returned.
  virtual std::shared_ptr<Job> Execute(ActionHandler& handler) = 0;
};

// A callable with the shape of Action::Execute.
template <typename Function>
concept ActionFunction = std::is_invocable_r_v<std::shared_ptr<Job>, Function&, ActionHandler&>;

// An action over a callable that it does not own, for use within one scope.
template <typename Function>
class ActionRefAdaptor final : public Action {
 public:
  explicit ActionRefAdaptor(Function& function) : function_(function) {}
  std::shared_ptr<Job> Execute(ActionHandler& handler) override { return function_(handler); }

 private:
  Function& function_;
};

// A handler that calls a member function of the object it is part of:
//
//   MethodHandler<MyJob> onRead_{*this, &MyJob::OnRead};
template <typename Object>
class MethodHandler final : public ActionHandler {
 public:
  using Method = void (Object::*)(const Common::Error&);

  MethodHandler(Object& object, Method method) : object_(object), method_(method) {}
  void Completed(const Common::Error& result) override { (object_.*method_)(result); }

 private:
  Object& object_;
  const Method method_;
};

// A handler over a callable: `FunctionHandler handler([&](const Common::Error& result) { ... });`
template <std::invocable<const Common::Error&> Function>
class FunctionHandler final : public ActionHandler {
 public:
  explicit FunctionHandler(Function function) : function_(std::move(function)) {}
  void Completed(const Common::Error& result) override { function_(result); }

 private:
  Function function_;
};

// For an Execute that is done at once: both complete the handler and return no job.
std::shared_ptr<Job> CompleteImmediately(const Common::Error& result, ActionHandler& handler);
std::shared_ptr<Job> CompleteWithSuccess(ActionHandler& handler);

// Makes a job from the arguments, calls its Start(handler) and returns it.
template <std::derived_from<Job> T, typename... Arguments>
std::shared_ptr<Job> StartJob(ActionHandler& handler, Arguments&&... arguments) {
  const auto job = std::make_shared<T>(std::forward<Arguments>(arguments)...);
  job->Start(handler);
  return job;
}

class ImmediateResultAction final : public Action {
 public:
  explicit ImmediateResultAction(Common::Error result) : result_(std::move(result)) {}
  std::shared_ptr<Job> Execute(ActionHandler& handler) override;

 private:
  const Common::Error result_;
};

std::unique_ptr<Action> MakeImmediateResultAction(const Common::Error& result);
std::unique_ptr<Action> MakeSuccessAction();

namespace Detail {

// Executes the action. A missing one is a usage error: it is reported and gives kDefaultResult.
std::shared_ptr<Job> ExecuteRequired(Action* action, ActionHandler& handler);

}  // namespace Detail
}  // namespace Async
