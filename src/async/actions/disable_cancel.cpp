#include "async/actions/disable_cancel.h"

#include "async/actions/adaptors.h"
#include "async/control/job_control.h"

namespace Async {
namespace {

struct CancelDisablingJob final : BaseJob {
  void Cancel() override {}
  JobControl control;
};

}  // namespace

std::unique_ptr<Action> DisableCancel(std::unique_ptr<Action> inner) {
  return MakeAction([inner = std::move(inner)](ActionHandler& handler) {
    auto job = std::make_shared<CancelDisablingJob>();
    job->control.Perform(*inner, handler, job.get());
    return job;
  });
}

}  // namespace Async
