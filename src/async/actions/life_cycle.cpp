#include "async/actions/life_cycle.h"

#include <new>

namespace Async {

std::shared_ptr<Job> Detail::AttachLifeCycleData(const std::shared_ptr<Job>& job,
                                                 const std::shared_ptr<const void>& data) {
  constexpr int kAttempts = 8;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    try {
      // A constructor that fails calls its deleter, so each attempt has its own.
      return {job.get(), LifeCycleCompletion<Job, const void>{data, job}};
    } catch (const std::bad_alloc&) {
    }
  }
  if (job) job->Cancel();
  return job;
}

}  // namespace Async
