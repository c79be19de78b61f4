#pragma once

#include <list>
#include <memory>
#include <optional>

#include "async/core/action.h"
#include "async/errors.h"
#include "common/diagnostics/trace.h"
#include "common/thread/lock.h"

namespace Host {

// Jobs that wait, in order, for a thread of the service. Cancelling one that is still queued takes
// it out and completes it with Async::kCancelled inside Cancel; later it does nothing.
//
// The owner holds `mutex` around every call, declaring the queue ZQM_GUARDED_BY it, and outlives
// the jobs' Cancel.
template <typename Payload>
class WaitQueue {
 public:
  class Entry final : public Async::BaseJob {
   public:
    Entry(WaitQueue& queue, Payload value, Async::ActionHandler& handler)
        : payload(value), queue_(queue), handler_(handler) {}

    void Cancel() override {
      Common::UniqueLock lock(queue_.mutex_);
      if (!position_) return;
      const std::shared_ptr<Entry> self = queue_.Take(*position_);
      lock.unlock();
      Complete(Async::MakeCancelledError());
    }

    // For whoever took the entry out, without the mutex.
    void Complete(const Common::Error& result) {
      try {
        handler_.Completed(result);
      } catch (const Common::Error& thrown) {
        Common::Trace(Common::kLogError, thrown);
      }
    }

    const Payload payload;

   private:
    friend WaitQueue;

    WaitQueue& queue_;
    Async::ActionHandler& handler_;
    std::optional<typename std::list<std::shared_ptr<Entry>>::iterator> position_;
  };

  explicit WaitQueue(Common::PlainMutex& mutex) : mutex_(mutex) {}

  std::shared_ptr<Entry> Push(Payload payload, Async::ActionHandler& handler) {
    auto entry = std::make_shared<Entry>(*this, payload, handler);
    entry->position_ = entries_.insert(entries_.end(), entry);
    return entry;
  }

  bool IsEmpty() const { return entries_.empty(); }
  const Payload& Front() const { return entries_.front()->payload; }
  std::shared_ptr<Entry> Pop() { return Take(entries_.begin()); }

 private:
  // Under the mutex: the owner's calls reach it under their own name for it.
  std::shared_ptr<Entry> Take(typename std::list<std::shared_ptr<Entry>>::iterator position) {
    std::shared_ptr<Entry> entry = std::move(*position);
    entries_.erase(position);
    entry->position_.reset();
    return entry;
  }

  Common::PlainMutex& mutex_;
  std::list<std::shared_ptr<Entry>> entries_;
};

}  // namespace Host
