#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <thread>

#include "common/thread/lock.h"
#include "host/store/object_store.h"
#include "protection/commands.h"
#include "runtime/task_engine.h"

namespace Host {

class Ledger;

// Stands in for the service's task engine. It copies no data and acts only by writing to the store:
// a run makes progress for a fixed time and then leaves a recovery point.
//
// A command and its activity are one transaction, kept before the job completes, so no request ever
// has to wait for the engine's own thread. Thread-safe.
class TaskEngine final : public Duv::MessageTranslator,
                         public Duv::Brain,
                         public Duv::MessageProcessor,
                         public Dori::Protection::ProtectionScheduler {
 public:
  using Seconds = std::chrono::duration<double>;

  // Fails the activities that a killed host has left unfinished. The store must outlive the engine,
  // and the engine its jobs. Throws Common::Error.
  TaskEngine(ObjectStore& store, Seconds runLength);
  // Fails the runs that are under way, without waiting for their time.
  ~TaskEngine() override;

  Common::Error Translate(Duv::Message message, Duv::CommandRoute& route) override;
  // Starting an unknown plan fails with Http::kNotFound, and a running one with Http::kConflict.
  // Stopping or deleting a plan cancels its run, and succeeds for an unknown plan too.
  std::shared_ptr<Async::Job> ExecuteCommand(Duv::CommandRoute route, Common::Guid& activityId,
                                             Async::ActionHandler& handler) override;
  // The mode is only recorded.
  void SetStandbyMode(bool standby) override;
  // Cancels the whole run that the activity is part of. One that has ended is no failure.
  Common::Error SendSignal(const Duv::ActivitySignal& signal) override;
  // Every kind of backup is a task of its own.
  std::uint32_t GetTaskNumber(const Common::Guid&, std::uint32_t backupKind) override {
    return backupKind;
  }

 private:
  using Clock = std::chrono::steady_clock;
  enum class Command { kDeployPlan, kDeletePlan, kStartPlan, kStopPlan };

  struct Run {
    Clock::time_point start;
    Clock::time_point nextStep;
  };

  static Command FindCommand(const Duv::Message& message);
  Common::Guid Perform(Command command, const Duv::Message& message) ZQM_REQUIRES(mutex_);

  Common::Guid DeployPlan(const Duv::Message& message) ZQM_REQUIRES(mutex_);
  Common::Guid DeletePlan(const Duv::Message& message) ZQM_REQUIRES(mutex_);
  Common::Guid StartPlan(const Duv::Message& message) ZQM_REQUIRES(mutex_);
  Common::Guid StopPlan(const Duv::Message& message) ZQM_REQUIRES(mutex_);

  // Runs the changes at once, in one transaction of the store.
  void Write(const std::function<void(Ledger&)>& changes);
  Common::Error Cancel(const Duv::ActivitySignal& signal) ZQM_REQUIRES(mutex_);
  void Advance(Common::Guid planId, Run& run) ZQM_REQUIRES(mutex_);
  void AdvanceRuns();

  ObjectStore& store_;
  const Clock::duration runLength_;

  // Held across each transaction, so that the runs agree with the store.
  Common::PlainMutex mutex_;
  std::condition_variable wake_;
  std::map<Common::Guid, Run> runs_ ZQM_GUARDED_BY(mutex_);  // By plan.
  bool stopping_ ZQM_GUARDED_BY(mutex_) = false;
  std::thread thread_;
};

}  // namespace Host
