// What the connections of a server deal out among their requests: handler places and the bytes
// of the bodies being read.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <stop_token>

#include "common/non_copyable.h"
#include "common/thread/lock.h"

namespace Host {

// A fixed number of places, each held by one request at a time. Thread-safe.
class Places : Common::NonCopyable {
 public:
  explicit Places(std::ptrdiff_t count) : free_(count) {}

  // Waits for a place. False, with none taken, when the stop is requested first.
  bool Take(const std::stop_token& stop);
  // A place that is free now. False, with none taken, when none is.
  bool TryTake();
  void Give();

 private:
  Common::PlainMutex mutex_;
  std::condition_variable_any freed_;
  std::ptrdiff_t free_ ZQM_GUARDED_BY(mutex_);
};

// What a test puts in each take of a Place: it runs on the taking thread as the take ends, with its
// places held or none, before it returns, where a thread that the scheduler stops would wait. Null,
// nothing. Thread-safe.
using PlaceTakes = void (*)();
void SetPlaceTakes(PlaceTakes takes);

// One place of a set, and possibly one of a narrower set that the same requests draw on as well,
// held or not; given back at the latest when this ends. One thread uses it.
class Place : Common::NonCopyable {
 public:
  explicit Place(Places& places, Places* narrower = nullptr)
      : places_(places), narrower_(narrower) {}
  ~Place() { Give(); }

  bool Held() const { return held_; }
  // The narrower set first, so that a request waiting for it holds none of the places.
  bool Take(const std::stop_token& stop);
  // Both places where they are free now, without a wait. False, with none taken, otherwise.
  bool TryTake();
  void Give();

 private:
  Places& places_;
  Places* const narrower_;
  bool held_ = false;
};

// A number of bytes that are taken and given back, never waited for. Thread-safe.
class Budget : Common::NonCopyable {
 public:
  explicit Budget(std::uint64_t bytes) : whole_(bytes), left_(bytes) {}

  // More than the whole budget takes the whole of it, so that it can be had alone.
  std::uint64_t Fit(std::uint64_t bytes) const { return bytes < whole_ ? bytes : whole_; }
  // False, and nothing taken, when less is left.
  bool TryTake(std::uint64_t bytes);
  void Give(std::uint64_t bytes) { left_ += bytes; }

 private:
  const std::uint64_t whole_;
  std::atomic<std::uint64_t> left_;
};

// Bytes held of a budget, and possibly of a narrower budget that the same bodies draw on as well;
// given back when this ends. One thread uses it.
class HeldBytes : Common::NonCopyable {
 public:
  HeldBytes() = default;
  ~HeldBytes();

  // Takes the same bytes of both budgets: as many as Budget::Fit of each allows, so that a body
  // drawing on the narrower one holds no more of the whole than of its own part. False, and
  // nothing held, when that is not left of both. Once only.
  bool Take(Budget& budget, Budget* narrower, std::uint64_t bytes);

 private:
  struct Held {
    Budget* budget = nullptr;
    std::uint64_t bytes = 0;
  };
  Held whole_;
  Held narrower_;
};

}  // namespace Host
