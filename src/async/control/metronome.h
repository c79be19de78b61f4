#pragma once

#include "async/control/job_control.h"
#include "async/core/service.h"
#include "common/thread/event.h"
#include "common/thread/lock.h"

namespace Async {

// Listens for one tick of a metronome in its life. Start and Stop belong to the owner's thread.
// A listener that may have been started is stopped before any part of it is destroyed.
class MetronomeListener : private ActionHandler {
 public:
  // False, with a report, when the listener was started before.
  bool Start(Metronome* metronome);

  // Cancels the wait and returns once OnTick is over or can no longer come.
  void Stop();

 private:
  enum class State { NeverStarted, Working, Done };

  // Usually on a thread of the service. Must not call Stop.
  virtual void OnTick() = 0;

  void Completed(const Common::Error& result) final;

  JobControl control_;
  Common::PlainMutex mutex_;
  State state_ ZQM_GUARDED_BY(mutex_) = State::NeverStarted;
  Common::Event* stopped_ ZQM_GUARDED_BY(mutex_) = nullptr;  // Of a Stop that waits.
};

}  // namespace Async
