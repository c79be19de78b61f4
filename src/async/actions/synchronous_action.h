// Work that needs no waiting, as an action among asynchronous ones.
#pragma once

#include <functional>

#include "async/actions/action_executor.h"
#include "async/actions/future.h"
#include "async/actions/life_cycle.h"

namespace Async {

class ErrorContextApplier {
 public:
  virtual Common::Error ApplyErrorContext(const Common::Error& failure) { return failure; }
  virtual ~ErrorContextApplier() = default;
};

// Does its work and completes the handler inside Execute, on the calling thread. A returned failure
// goes through ApplyErrorContext; a thrown Common::Error becomes the cause of
// kSynchronousActionFailed.
class SynchronousAction : public Action, public ErrorContextApplier {
 public:
  std::shared_ptr<Job> Execute(ActionHandler& handler) final;

 private:
  virtual Common::Error Perform() = 0;
};

namespace Detail {

// Succeeds whenever the callable returns, whatever it returns. Keeps `data` as long as itself.
template <std::invocable Function, typename Data = EmptyData>
class SilentSynchronousActionAdapter final : public SynchronousAction {
 public:
  explicit SilentSynchronousActionAdapter(Function function, Data data = {})
      : function_(std::move(function)), data_(std::move(data)) {}

 private:
  Common::Error Perform() override {
    static_cast<void>(function_());
    return Common::SuccessError;
  }

  Function function_;
  [[no_unique_address]] Data data_;
};

}  // namespace Detail

// An action that calls `function()`, which can fail only by throwing.
template <std::invocable Function, typename Data = EmptyData>
std::unique_ptr<Action> MakeSilentAction(Function function, Data data = {}) {
  return std::make_unique<Detail::SilentSynchronousActionAdapter<Function, Data>>(
      std::move(function), std::move(data));
}

void SubmitComputation(ActionExecutor& executor, std::function<void()> computation,
                       std::shared_ptr<const void> holder = nullptr);

// Submits an action that stores the result of `compute()` in the future.
template <typename T, std::invocable Function>
void SubmitComputation(ActionExecutor& executor, const Future<T>& future, Function compute) {
  typename Detail::ResultToOutParameter<Function, T>::Type store{std::move(compute)};
  SubmitComputation(executor, std::bind_front(std::move(store), std::ref(*future)),
                    future.GetValue());
}

}  // namespace Async
