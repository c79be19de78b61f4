#pragma once

#include <functional>
#include <string>

#include <gmock/gmock.h>

#include "async/actions/adaptors.h"
#include "async/control/job_control.h"
#include "async/control/waiting.h"
#include "async/core/service.h"
#include "async/errors.h"
#include "async/steps/job_composition.h"
#include "tests/support/async/fakes.h"
#include "tests/support/capture.h"
#include "tests/support/errors.h"

namespace Async {

using Common::Error;
using testing::ElementsAre;
using testing::HasSubstr;
using namespace Testing;

inline constexpr Common::ErrorCode kOtherFailure{0x7E570002};

inline std::shared_ptr<ThreadEnvironment> CurrentEnvironment() {
  return GetService()->GetExecutor()->CaptureEnvironment();
}

// An action that appends a mark to the log and then gives the result.
inline std::unique_ptr<Action> Mark(std::string& log, char mark, Error result = {},
                                    Timing timing = Timing::InPlace) {
  return MakeFakeAction(timing, [&log, mark, result] {
    log += mark;
    return result;
  });
}

// Performs the action a number of times, a step each.
class RepeatJob final : public JobComposition<RepeatJob> {
 public:
  RepeatJob(Action& action, int count) : action_(action), left_(count) {}

  void Start(ActionHandler& handler) {
    Initialize(handler);
    Next();
  }

 private:
  void Next() {
    if (left_-- > 0) PerformStep(action_, &RepeatJob::Next);
  }

  Action& action_;
  int left_;
};

}  // namespace Async
