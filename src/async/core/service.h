// The interfaces of the host's asynchronous service. All of them are thread-safe.
#pragma once

#include "async/core/action.h"
#include "platform/async_service.h"

namespace Async {

class SynchronizationCallbackStorage;

// Synchronous work for a thread of the service.
class Work : Common::NonCopyable {
 public:
  virtual ~Work() = default;
  virtual Common::Error Execute() = 0;
  // A service may call this to hurry a running Execute.
  virtual void Interrupt() {}
};

// What the host associates with a thread. The operations act on the calling thread.
class ThreadEnvironment : Common::NonCopyable {
 public:
  virtual ~ThreadEnvironment() = default;
  virtual void Enter() = 0;
  virtual void Leave() = 0;
  // Makes an environment that was captured on this thread current again.
  virtual void Restore() = 0;
};

class Executor : Common::NonCopyable {
 public:
  virtual ~Executor() = default;
  // The calling thread's environment; never empty.
  virtual std::shared_ptr<ThreadEnvironment> CaptureEnvironment() = 0;
};

class Metronome : Common::NonCopyable {
 public:
  virtual ~Metronome() = default;
  // Completes with success at the next tick, or with kCancelled when the job is cancelled first.
  virtual std::shared_ptr<Job> Wait(ActionHandler& handler) = 0;
};

class MetronomeFactory : Common::NonCopyable {
 public:
  virtual ~MetronomeFactory() = default;
  // The period is in milliseconds. The metronome outlives every wait on it.
  virtual Metronome* GetMetronome(unsigned period) = 0;
};

// Outlives every job. No getter answers null.
class Service : Common::NonCopyable {
 public:
  virtual ~Service() = default;

  // Runs the work on a thread of the service and completes the handler with its result. The caller
  // keeps the work alive until then.
  virtual std::shared_ptr<Job> Execute(Work& work, ActionHandler& handler) = 0;
  virtual Executor* GetExecutor() = 0;
  virtual SynchronizationCallbackStorage* GetSynchronizationCallbackStorage() = 0;
  virtual MetronomeFactory* GetMetronomeFactory() = 0;
};

// Null when the host has none. Ask anew at each use.
inline Service* GetService() {
  Service* service = nullptr;
  GetAsyncService(&service);
  return service;
}

// A work over a callable that reports nothing. `lifeHolder` is kept as long as the work.
template <std::invocable Function>
class SilentWorkAdaptor final : public Work {
 public:
  explicit SilentWorkAdaptor(Function function, std::shared_ptr<void> lifeHolder = nullptr)
      : lifeHolder_(std::move(lifeHolder)), function_(std::move(function)) {}

  Common::Error Execute() override {
    function_();
    return Common::SuccessError;
  }

 private:
  std::shared_ptr<void> lifeHolder_;
  Function function_;
};

template <std::invocable Function>
std::unique_ptr<Work> MakeWork(Function function, std::shared_ptr<void> lifeHolder = nullptr) {
  return std::make_unique<SilentWorkAdaptor<Function>>(std::move(function), std::move(lifeHolder));
}

}  // namespace Async
