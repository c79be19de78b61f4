// Actions made of callables. Execute runs the callable on the calling thread; two threads may
// execute one action at once only where its callable allows that.
#pragma once

#include "async/actions/future.h"
#include "async/actions/life_cycle.h"
#include "async/core/action.h"

namespace Async {
namespace Detail {

// Owns its callable. `Data` is EmptyData or a std::shared_ptr, which goes with every started job.
template <ActionFunction Function, typename Data = EmptyData>
class ActionAdaptor final : public Action {
 public:
  explicit ActionAdaptor(Function function, Data data = {})
      : function_(std::move(function)), data_(std::move(data)) {}

  std::shared_ptr<Job> Execute(ActionHandler& handler) override {
    if constexpr (!std::is_same_v<Data, EmptyData>) {
      if (const Data data = data_) return AttachLifeCycleData(function_(handler), data);
    }
    return function_(handler);
  }

 private:
  Function function_;
  [[no_unique_address]] Data data_;
};

// Executes the action that the future holds at that moment; it must hold one.
class FutureActionAdaptor final : public Action {
 public:
  explicit FutureActionAdaptor(const Future<std::unique_ptr<Action>>& future) : future_(future) {}

  std::shared_ptr<Job> Execute(ActionHandler& handler) override {
    return ExecuteRequired(future_->get(), handler);
  }

 private:
  Future<std::unique_ptr<Action>> future_;
};

// Asks the factory for a new action at every Execute and keeps it only for that call.
template <std::invocable Factory>
class FactoringAction final : public Action {
 public:
  explicit FactoringAction(Factory factory) : factory_(std::move(factory)) {}

  std::shared_ptr<Job> Execute(ActionHandler& handler) override {
    return ExecuteRequired(factory_().get(), handler);
  }

 private:
  Factory factory_;
};

template <std::invocable Factory>
std::unique_ptr<Action> CreateActionFactoryExecutorAction(Factory factory) {
  return std::make_unique<FactoringAction<Factory>>(std::move(factory));
}

}  // namespace Detail

using Detail::CreateActionFactoryExecutorAction;

// An action that calls `function(handler)`. The captures live only as long as the action, which may
// go once Execute has returned: pass what the running job needs as `data`, a std::shared_ptr.
template <ActionFunction Function, typename Data = EmptyData>
std::unique_ptr<Action> MakeAction(Function function, Data data = {}) {
  return std::make_unique<Detail::ActionAdaptor<Function, Data>>(std::move(function),
                                                                 std::move(data));
}

// An action that calls `operation(T& out, handler)` with the future's cell.
template <typename T, std::invocable<T&, ActionHandler&> Operation>
std::unique_ptr<Action> MakeActionInto(const Future<T>& future, Operation operation) {
  return MakeAction([&cell = *future, operation = std::move(operation)](
                        ActionHandler& handler) mutable { return operation(cell, handler); },
                    future.GetValue());
}

}  // namespace Async
