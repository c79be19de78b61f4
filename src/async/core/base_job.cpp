#include <atomic>

#include "async/core/job.h"
#include "async/messages.h"

namespace Async {
namespace {

constinit std::atomic<std::uint64_t> lastJobId = 0;

}  // namespace

BaseJob::BaseJob() : id_(++lastJobId) {}

WorkDescription BaseJob::Describe() const { return WorkDescription(GenericJobKey); }

}  // namespace Async
