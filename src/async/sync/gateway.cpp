/*
 * Grants shared and exclusive captures, each represented by a flag that keeps the logic alive. A
 * capture either succeeds at once or joins a queue. Releasing a flag gives its capture back and
 * then runs passes over the queue: a pass acquires for the front request under the mutex, but
 * completes its handler outside it, so that a handler can release flags or ask for captures
 * itself.
 */
#include "async/sync/gateway.h"

#include <atomic>
#include <deque>
#include <thread>

#include "async/control/synchronization_fork.h"
#include "async/control/tail_recursion.h"
#include "async/core/environment.h"
#include "async/errors.h"
#include "async/messages.h"
#include "common/diagnostics/assert.h"
#include "common/diagnostics/trace.h"
#include "common/thread/lock.h"

namespace Async {
namespace {

enum class Mode { Exclusive, Shared };

using FlagHolder = std::unique_ptr<Gateway::Flag>;

// The thread that is making a grant from the queue, and no thread once it is done.
using GrantMarker = std::atomic<std::thread::id>;

// One capture from the call until its grant or cancellation. Both sides go through Settle, so the
// handler completes once even if they race.
class CaptureRequest final : public BaseJob {
 public:
  CaptureRequest(Mode mode, FlagHolder& holder, ActionHandler& handler)
      : mode_(mode), holder_(holder), handler_(handler) {
    ZQM_ASSERT_AS(!holder, "!Lock.get() && \"Gateway flag is already acquired.\"");
  }

  ~CaptureRequest() override {
    ZQM_ASSERT_AS(settled_,
                  "(Acquired || Cancelled) && \"Premature async gateway job destruction.\"");
  }

  WorkDescription Describe() const override {
    return WorkDescription(mode_ == Mode::Exclusive ? ExclusiveCaptureJobKey : SharedCaptureJobKey);
  }

  void Cancel() override {
    // The request stays in the queue. When it reaches the front, the capture is acquired for it,
    // Grant finds it settled and gives the capture straight back.
    if (Settle()) handler_.Completed(MakeCancelledError());
  }

  Mode GetMode() const { return mode_; }

  // True for whichever of the grant and the cancellation comes first; it completes the handler.
  bool Settle() { return !settled_.exchange(true); }

  void Deliver(FlagHolder flag) {
    // The holder is filled first, so that the handler already finds its flag there.
    holder_ = std::move(flag);
    handler_.Completed(Common::SuccessError);
  }

 private:
  const Mode mode_;
  FlagHolder& holder_;
  EnvironmentPreservingHandler handler_;
  std::atomic<bool> settled_ = false;
};

}  // namespace

// While requests wait, a flag or a pass under way owns the logic. Each pass grants one request.
class Detail::GatewayLogic final : public std::enable_shared_from_this<GatewayLogic>,
                                   private TailRecursionController {
 public:
  // For a new gateway.
  FlagHolder HoldExclusively() {
    {
      const Common::ScopedLock lock(mutex_);
      Acquire(Mode::Exclusive);
    }
    return std::make_unique<FlagLogic>(shared_from_this(), nullptr);
  }

  std::shared_ptr<Job> Capture(Mode mode, FlagHolder& holder, ActionHandler& handler) {
    // The handler may run inside Grant and destroy the gateway, so the logic is kept alive until
    // the return.
    const std::shared_ptr<GatewayLogic> self = shared_from_this();
    const auto request = std::make_shared<CaptureRequest>(mode, holder, handler);
    // There is no marker, as no pass is behind this grant: a flag released inside the handler has
    // to serve the queue itself.
    if (AcquireOrEnqueue(request)) Grant(*request, nullptr);
    return request;
  }

 private:
  enum class State { Open, Exclusive, Shared };

  class FlagLogic final : public Gateway::Flag {
   public:
    FlagLogic(std::shared_ptr<GatewayLogic> logic, std::shared_ptr<const GrantMarker> marker)
        : logic_(std::move(logic)), marker_(std::move(marker)) {}
    ~FlagLogic() override { Release(); }

    void Release() override {
      // The handlers that run from here may release or destroy this flag.
      const std::shared_ptr<GatewayLogic> logic = std::move(logic_);
      // A repeated release ends here, because the first one has moved the pointer out.
      if (!logic) return;
      // Inside its own grant, the pass that made the grant looks at the queue next.
      const bool insideGrant = marker_ && *marker_ == std::this_thread::get_id();
      logic->GiveBack();
      // Skipping this inside the grant keeps handlers that release at once from nesting passes
      // ever deeper on the stack.
      if (!insideGrant) logic->SatisfyWaiting();
    }

   private:
    std::shared_ptr<GatewayLogic> logic_;  // Empty once released.
    // Shared with the pass, because the flag may live on long after the pass has ended.
    const std::shared_ptr<const GrantMarker> marker_;
  };

  // Keeps the queue moving when a grant's handler blocks its thread.
  class DetachSatisfyProcess final : public SynchronizationFork {
   public:
    explicit DetachSatisfyProcess(GatewayLogic& logic) : logic_(logic) {}

   private:
    bool IsRequired() override { return logic_.CanGrantFront(); }
    std::unique_ptr<Work> CreateWork() override {
      // The work holds the logic itself, since it may run after the pass that created it is over.
      return MakeWork([logic = logic_.shared_from_this()] { logic->Satisfy(); });
    }

    GatewayLogic& logic_;
  };

  std::shared_ptr<void> GetLifeHolder() override { return shared_from_this(); }
  void Process() override { Satisfy(); }

  void Satisfy() {
    // Null if another thread has taken the front request since the pass was asked for.
    if (const std::shared_ptr<CaptureRequest> request = AcquireFront()) {
      const DetachSatisfyProcess fork(*this);
      const auto marker = std::make_shared<GrantMarker>(std::this_thread::get_id());
      try {
        Grant(*request, marker);
      } catch (const Common::Error& thrown) {
        // It is no business of whoever released a flag, often in a destructor.
        Common::Trace(Common::kLogError, thrown);
      }
      *marker = std::thread::id();
    }
    SatisfyWaiting();
  }

  void SatisfyWaiting() {
    // The check is repeated because a pass grants one request at most, and other threads may
    // change the queue meanwhile.
    while (CanGrantFront() && RequestProcessing()) {
    }
  }

  // The capture has been acquired for the request.
  void Grant(CaptureRequest& request, std::shared_ptr<const GrantMarker> marker) {
    if (request.Settle()) {
      return request.Deliver(std::make_unique<FlagLogic>(shared_from_this(), std::move(marker)));
    }
    // The cancellation came first. The capture already acquired must go back, or the requests
    // behind would wait for a flag that nobody holds.
    GiveBack();
    SatisfyWaiting();
  }

  bool AcquireOrEnqueue(const std::shared_ptr<CaptureRequest>& request) {
    const Mode mode = request->GetMode();
    const Common::ScopedLock lock(mutex_);
    // A shared request gives way to queued exclusive ones even if it is compatible. With two
    // shared flags out and one exclusive request queued, a third shared request queues too;
    // otherwise a steady stream of readers could starve the exclusive one.
    const bool overtakes = mode == Mode::Exclusive ? !queue_.empty() : exclusiveWaiting_ != 0;
    if (!overtakes && IsCompatible(mode)) {
      Acquire(mode);
      return true;
    }
    queue_.push_back(request);
    if (mode == Mode::Exclusive) ++exclusiveWaiting_;
    return false;
  }

  // Tests and acquires under a single lock, so two threads cannot both win the same capture. The
  // answer of CanGrantFront may be outdated by the time it is used.
  std::shared_ptr<CaptureRequest> AcquireFront() {
    const Common::ScopedLock lock(mutex_);
    if (!IsFrontCompatible()) return nullptr;
    std::shared_ptr<CaptureRequest> request = std::move(queue_.front());
    queue_.pop_front();
    // Cancelled requests are counted until they leave the queue, which keeps this in step with the
    // increment in AcquireOrEnqueue.
    if (request->GetMode() == Mode::Exclusive) --exclusiveWaiting_;
    Acquire(request->GetMode());
    return request;
  }

  bool CanGrantFront() {
    const Common::ScopedLock lock(mutex_);
    return IsFrontCompatible();
  }

  void GiveBack() {
    const Common::ScopedLock lock(mutex_);
    ZQM_ASSERT_AS(state_ != State::Open, "State != STATE_OPEN");
    ZQM_ASSERT_AS(state_ == State::Exclusive || sharedCount_ > 0,
                  "State == STATE_EXCLUSIVE || SharedCount > 0");
    // With three shared flags the count drops to 2 and the state stays Shared; only the step from
    // 1 to 0 opens the gateway. An exclusive release leaves the count alone.
    if (state_ == State::Exclusive || --sharedCount_ == 0) state_ = State::Open;
  }

  // These three need the mutex.
  bool IsCompatible(Mode mode) const ZQM_REQUIRES(mutex_) {
    // Exclusive needs an open gateway; shared also joins other shared captures.
    return mode == Mode::Exclusive ? state_ == State::Open : state_ != State::Exclusive;
  }
  bool IsFrontCompatible() const ZQM_REQUIRES(mutex_) {
    return !queue_.empty() && IsCompatible(queue_.front()->GetMode());
  }
  void Acquire(Mode mode) ZQM_REQUIRES(mutex_) {
    state_ = mode == Mode::Exclusive ? State::Exclusive : State::Shared;
    if (mode == Mode::Shared) ++sharedCount_;
  }

  Common::PlainMutex mutex_;
  State state_ ZQM_GUARDED_BY(mutex_) = State::Open;
  std::int64_t sharedCount_ ZQM_GUARDED_BY(mutex_) = 0;
  std::deque<std::shared_ptr<CaptureRequest>> queue_ ZQM_GUARDED_BY(mutex_);
  std::size_t exclusiveWaiting_ ZQM_GUARDED_BY(mutex_) = 0;  // In the queue.
};

Gateway::Gateway() : logic_(std::make_shared<Detail::GatewayLogic>()) {}

Gateway::Gateway(FlagHolder& holder) : Gateway() {
  // Releases a flag that the holder may still have, which can run handlers waiting at that flag's
  // gateway, before this one is held.
  holder.reset();
  holder = logic_->HoldExclusively();
}

std::shared_ptr<Job> Gateway::CaptureExclusive(FlagHolder& holder, ActionHandler& handler) {
  return logic_->Capture(Mode::Exclusive, holder, handler);
}

std::shared_ptr<Job> Gateway::CaptureShared(FlagHolder& holder, ActionHandler& handler) {
  return logic_->Capture(Mode::Shared, holder, handler);
}

}  // namespace Async
