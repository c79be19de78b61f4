#include "host/platform/async_service.h"

#include <atomic>
#include <map>
#include <vector>

#include "async/control/synchronization_callback.h"
#include "async/core/service.h"
#include "common/thread/lock.h"
#include "host/platform/async/metronome.h"
#include "host/platform/async/worker_pool.h"

namespace Host {
namespace {

// This host keeps nothing in an environment, which is thus a mere identity. Each thread starts with
// one of its own.
class Environment final : public Async::ThreadEnvironment,
                          public std::enable_shared_from_this<Environment> {
 public:
  static std::shared_ptr<Environment> Current() {
    if (!current) current = std::make_shared<Environment>();
    return current;
  }

  void Enter() override { current = shared_from_this(); }
  void Leave() override { current.reset(); }
  void Restore() override { Enter(); }

 private:
  static inline thread_local std::shared_ptr<Environment> current;
};

class AsyncService final : public Async::Service,
                           private Async::Executor,
                           private Async::MetronomeFactory {
 public:
  std::shared_ptr<Async::Job> Execute(Async::Work& work, Async::ActionHandler& handler) override {
    return pool_.Execute(work, handler);
  }
  Async::Executor* GetExecutor() override { return this; }
  Async::SynchronizationCallbackStorage* GetSynchronizationCallbackStorage() override {
    return &callbacks_;
  }
  Async::MetronomeFactory* GetMetronomeFactory() override { return this; }

  // Works start waits and ticks start works, so this goes on until neither has a thread.
  void Stop() {
    for (bool again = true; again;) {
      again = pool_.Drain();
      for (Metronome* metronome : ListMetronomes()) again |= metronome->Stop();
    }
  }

 private:
  std::shared_ptr<Async::ThreadEnvironment> CaptureEnvironment() override {
    return Environment::Current();
  }

  Async::Metronome* GetMetronome(unsigned period) override {
    const Common::ScopedLock lock(mutex_);
    return &metronomes_.try_emplace(period, std::chrono::milliseconds(period)).first->second;
  }

  std::vector<Metronome*> ListMetronomes() {
    const Common::ScopedLock lock(mutex_);
    std::vector<Metronome*> list;
    list.reserve(metronomes_.size());
    for (auto& [period, metronome] : metronomes_) list.push_back(&metronome);
    return list;
  }

  WorkerPool pool_;
  Async::TlsSynchronizationCallbackStorage callbacks_;
  Common::PlainMutex mutex_;
  std::map<unsigned, Metronome> metronomes_ ZQM_GUARDED_BY(mutex_);
};

AsyncService& TheService() {
  static auto* const service = new AsyncService;
  return *service;
}

constinit std::atomic<bool> serviceAvailable = true;

}  // namespace

void StopAsyncService() { TheService().Stop(); }

void SetAsyncServiceAvailable(bool available) { serviceAvailable = available; }

}  // namespace Host

void GetAsyncService(Async::Service** out) {
  if (Host::serviceAvailable) *out = &Host::TheService();
}
