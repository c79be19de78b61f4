#pragma once

#include "async/control/metronome.h"
#include "async/control/synchronization_callback.h"

namespace Async {

// Moves work that waits for this thread to a thread of the service: when this thread is about to
// block and, after ListenTo, when it lingers until the metronome ticks. Without a service the work
// runs in place.
//
// Lives on the stack. A derived class that listens calls Stop in its own destructor, since a tick
// calls its overrides.
class SynchronizationFork : public ScopedSynchronizationCallback, public MetronomeListener {
 public:
  ~SynchronizationFork() override { Stop(); }

  // Always false: the older callbacks run as well.
  bool Run(Job* awaited) final;

  void ListenTo();

  // Takes the work and runs it on the service; a failure is traced. False, with the work left to
  // the caller, when there is no service.
  static bool Execute(std::unique_ptr<Work>& work);

 private:
  // Both are called on this thread and on the metronome's.
  virtual bool IsRequired() = 0;
  virtual std::unique_ptr<Work> CreateWork() = 0;

  void OnTick() final { Invoke(nullptr); }

  // For a debugger: how often the fork was asked, and how often it had work to move.
  std::atomic<std::uint32_t> runs_ = 0;
  std::atomic<std::uint32_t> forks_ = 0;
};

}  // namespace Async
