// Callbacks that a thread runs before it blocks. They hand work that is queued on the thread to
// another one, so that the awaited job never waits in turn for the blocked thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "async/core/job.h"

namespace Async {

// A link in a thread's chain of callbacks, which runs from the newest to the oldest.
class SynchronizationCallback : Common::NonCopyable {
 public:
  virtual ~SynchronizationCallback() = default;

  virtual SynchronizationCallback* GetNext() const = 0;
  virtual void SetNext(SynchronizationCallback* next) = 0;
  // `awaited` may be null. True keeps the older callbacks from running.
  virtual bool Run(Job* awaited) = 0;

  // Counts a request and runs the callback. A suppressed one answers true without running.
  bool Invoke(Job* awaited);
  // Invokes this callback and the older ones until one answers true.
  void InvokeChain(Job* awaited);

  // The callback is suppressed while the value is above 0. Lifting that makes up for the requests
  // it has had.
  int GetSuppression() const { return suppression_; }
  void AdjustSuppression(int delta);

 private:
  // Atomic, since a metronome's thread may invoke a callback too.
  std::atomic<int> suppression_ = 0;
  std::atomic<std::uint32_t> requests_ = 0;
};

class ScopedSynchronizationCallback;

// Every operation concerns the calling thread's chain.
class SynchronizationCallbackStorage : Common::NonCopyable {
 public:
  virtual ~SynchronizationCallbackStorage() = default;

  // Null when there is none.
  virtual SynchronizationCallback* GetTop() = 0;
  virtual void Push(ScopedSynchronizationCallback* callback) = 0;
  virtual SynchronizationCallback* Pop() = 0;
  virtual void Run(Job* awaited) = 0;
};

// The newest callback of its thread for as long as it lives. Scopes nest strictly.
class ScopedSynchronizationCallback : public SynchronizationCallback {
 public:
  ScopedSynchronizationCallback();
  ~ScopedSynchronizationCallback() override;

  SynchronizationCallback* GetNext() const final { return next_; }
  void SetNext(SynchronizationCallback* next) final;

 private:
  SynchronizationCallbackStorage& storage_;
  SynchronizationCallback* next_ = nullptr;
};

// A new callback inherits the suppression of the one before it, and hands its own back when popped.
class TlsSynchronizationCallbackStorage final : public SynchronizationCallbackStorage {
 public:
  TlsSynchronizationCallbackStorage();
  ~TlsSynchronizationCallbackStorage() override;

  SynchronizationCallback* GetTop() override;
  void Push(ScopedSynchronizationCallback* callback) override;
  SynchronizationCallback* Pop() override;
  void Run(Job* awaited) override;

 private:
  void SetTop(SynchronizationCallback* callback);

  const std::uint32_t key_;
};

// The service's storage, or the module's own when there is no service.
SynchronizationCallbackStorage* GetSynchronizationCallbackStorage();
void RunSynchronizationCallbacks(Job* awaited);

}  // namespace Async
