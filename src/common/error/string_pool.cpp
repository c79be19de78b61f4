/*
 * Keeps one copy of each distinct text. Nothing is removed and the nodes of a set never move, so a
 * returned pointer stays valid as long as the pool.
 */
#include "common/error/string_pool.h"

#include <set>
#include <string>

#include "common/thread/lock.h"
#include "common/thread/recursive_mutex.h"

namespace Common {
namespace {

class Pool {
 public:
  const char* Intern(std::string_view text) {
    const ScopedLock lock(mutex_);
    // The transparent comparison looks up the view without building a string.
    auto found = texts_.find(text);
    if (found == texts_.end()) found = texts_.emplace(text).first;
    return found->c_str();
  }

 private:
  RecursiveMutex mutex_;
  std::set<std::string, std::less<>> texts_ ZQM_GUARDED_BY(mutex_);
};

}  // namespace

const char* ErrorStringPool::Intern(std::string_view text) {
  static Pool pool;
  return pool.Intern(text);
}

}  // namespace Common
