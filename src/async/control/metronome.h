#pragma once

#include <mutex>

#include "async/control/job_control.h"
#include "async/core/service.h"
#include "common/thread/event.h"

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
  std::mutex mutex_;
  State state_ = State::NeverStarted;
  Common::Event* stopped_ = nullptr;  // Of a Stop that waits.
};

}  // namespace Async
