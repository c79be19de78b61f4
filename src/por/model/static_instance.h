#pragma once

#include <atomic>
#include <memory>

#include "common/non_copyable.h"

namespace Por::Util {

// A process-wide object that is made on first use and published without a lock. Thread-safe.
//
// Threads that race for the first use may each call the creator, so it must have no side effects;
// all of them get the one object that was published.
template <typename T>
class StaticInstance : Common::NonCopyable {
 public:
  using Creator = std::unique_ptr<T> (*)();

  constexpr explicit StaticInstance(Creator creator) : creator_(creator) {}
  virtual ~StaticInstance() { delete instance_.load(); }

  // Null when the creator gives null; the next call then tries again.
  T* Get() {
    T* published = instance_.load();
    if (published != nullptr) return published;
    std::unique_ptr<T> created = creator_();
    return instance_.compare_exchange_strong(published, created.get()) ? created.release()
                                                                       : published;
  }

 private:
  Creator creator_;
  std::atomic<T*> instance_ = nullptr;
};

}  // namespace Por::Util
