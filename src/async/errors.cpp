/*
 * Makes the framework's ready errors: three shared ones and two built anew for each call, because
 * their tag or description varies.
 */
#include "async/errors.h"

#include "async/core/job.h"
#include "async/messages.h"

namespace Async {
namespace {

// Each code gets a static of its own, built on the first call; the text of later calls is ignored.
template <std::uint32_t kCode>
const Common::Error& Get(Common::ErrorText text = {}) {
  static const Common::Error error{Common::ErrorCode{kCode}, text};
  return error;
}

}  // namespace

const Common::Error& GetDefaultResultError() { return Get<kDefaultResult>(DefaultResultKey); }
const Common::Error& GetStepsFinishedError() { return Get<kStepsFinished>(); }
const Common::Error& GetSequenceError() { return Get<kStopCycle>(); }

Common::Error MakeCancelledError(Common::LineTag where) {
  return Common::Error(kCancelled, CancelledKey, where);
}

Common::Error MakeContextError(const WorkDescription& description) {
  return Common::Error(kJobContext, description.text, description.tag);
}

}  // namespace Async
