#include "async/control/tail_recursion.h"

#include "async/control/synchronization_fork.h"
#include "common/thread/lock.h"

namespace Async {

// Lives for one pass and forks the next one, should it fall due and this thread not get to it.
class TailRecursionController::ProcessingDetachment final : public SynchronizationFork {
 public:
  explicit ProcessingDetachment(TailRecursionController& controller) : controller_(controller) {}

  ~ProcessingDetachment() override {
    {
      const Common::ScopedLock lock(controller_.mutex_);
      if (controller_.pending_ == this) controller_.pending_ = nullptr;
    }
    Stop();
  }

 private:
  bool IsRequired() override {
    const Common::ScopedLock lock(controller_.mutex_);
    return controller_.due_;
  }

  std::unique_ptr<Work> CreateWork() override {
    return MakeWork([&controller = controller_] { controller.RunProcessing(); },
                    controller_.GetLifeHolder());
  }

  TailRecursionController& controller_;
};

bool TailRecursionController::RequestProcessing() {
  // Once the pass is due, another thread may take it and end the owner's job.
  const std::shared_ptr<void> life = GetLifeHolder();
  ProcessingDetachment* taken = nullptr;
  if (Leave(taken)) {
    RunProcessing();
    return true;
  }
  if (taken != nullptr) taken->ListenTo();
  return false;
}

void TailRecursionController::RunProcessing() {
  const std::shared_ptr<void> life = GetLifeHolder();
  for (bool afterPass = false;; afterPass = true) {
    ProcessingDetachment detachment(*this);
    if (!Enter(afterPass, &detachment)) return;
    try {
      Process();
    } catch (...) {
      // Later requests on this thread must not count on a loop that is gone.
      const Common::ScopedLock lock(mutex_);
      Disown();
      throw;
    }
  }
}

bool TailRecursionController::Enter(bool afterPass, ProcessingDetachment* detachment) {
  const Common::ScopedLock lock(mutex_);
  if (!std::exchange(due_, false)) {
    if (afterPass) Disown();
    return false;
  }
  owner_ = std::this_thread::get_id();
  pending_ = detachment;
  return true;
}

// True when no pass is under way on this thread. Only otherwise is `taken` on this thread's stack.
bool TailRecursionController::Leave(ProcessingDetachment*& taken) {
  const Common::ScopedLock lock(mutex_);
  taken = std::exchange(pending_, nullptr);
  due_ = true;
  return owner_ != std::this_thread::get_id();
}

void TailRecursionController::Disown() {
  if (owner_ == std::this_thread::get_id()) owner_ = {};
}

}  // namespace Async
