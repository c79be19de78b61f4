#include "async/control/metronome.h"

#include "common/diagnostics/assert.h"
#include "common/thread/lock.h"

namespace Async {

bool MetronomeListener::Start(Metronome* metronome) {
  {
    const Common::ScopedLock lock(mutex_);
    ZQM_ASSERT_AS(state_ == State::NeverStarted, "Metronome logic broken.");
    if (state_ != State::NeverStarted) return false;
    state_ = State::Working;
  }
  control_.Perform([metronome](ActionHandler& handler) { return metronome->Wait(handler); }, *this);
  return true;
}

void MetronomeListener::Stop() {
  Common::UniqueLock lock(mutex_);
  if (state_ != State::Working) return;
  ZQM_ASSERT_AS(stopped_ == nullptr, "State == StateWorking");
  Common::Event stopped(false, false);
  stopped_ = &stopped;
  lock.unlock();

  control_.Cancel();
  stopped.Wait();
}

void MetronomeListener::Completed(const Common::Error& result) {
  if (result.IsSuccess()) OnTick();

  Common::UniqueLock lock(mutex_);
  state_ = State::Done;
  Common::Event* const stopped = std::exchange(stopped_, nullptr);
  lock.unlock();
  if (stopped != nullptr) stopped->Set();
}

}  // namespace Async
