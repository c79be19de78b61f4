/*
 * Drives a chain of steps. A step's completion is stored and a pass requested; the pass runs the
 * handler set for that step, which starts another step, ends the job or returns the final answer.
 * A failure that the handler does not accept goes to the failure handler, if there is one.
 */
#include "async/steps/step_control.h"

#include "async/core/operation_description.h"
#include "async/errors.h"
#include "common/diagnostics/assert.h"

namespace Async {
namespace {

using Common::Error;

class SafeStepCompletionDetails final : public OperationDescription {
 public:
  Error DescribeException(const Error& caught) const override { return step_.Threw(caught); }
  Error DescribeStdException(const std::exception& caught) const override {
    return step_.Threw(caught);
  }
  Error DescribeUnknownException() const override { return step_.ThrewUnknown(); }

 private:
  Detail::NamedOperation step_{u"Step"};
};

}  // namespace

const Error& Detail::ToJobResult(const Error& answer) {
  return answer.GetCode() == kStepsFinished ? Common::SuccessError : answer;
}

void StepControl::Initialize(ActionHandler* finalHandler, StepHandler* failureHandler,
                             const DescriptiveEntity* describer) {
  finalHandler_ = finalHandler;
  failureHandler_ = failureHandler;
  describer_ = describer;
}

void StepControl::PerformStep(Action& action, StepHandler* handler) {
  ++stepCounter_;
  // Set before Perform, since the step may complete, and need its handler, before that call
  // returns.
  currentHandler_ = handler;
  control_.Perform(action, *this, describer_);
}

void StepControl::Completed(const Error& result) {
  if (currentHandler_ == nullptr || (result.IsFailure() && !currentHandler_->AcceptsResult())) {
    return Finish(result);
  }
  stepResult_ = result;
  RequestProcessing();
}

void StepControl::Finish(const Error& result) {
  // Counted so that a pass whose handler called Succeed does not report a second result.
  ++stepCounter_;
  if (result.IsSuccess() || failureHandler_ == nullptr) return finalHandler_->Completed(result);

  const std::shared_ptr<StepControl> self = shared_from_this();
  stepResult_ = result;
  currentHandler_ = failureHandler_;
  Run();
}

// The caller keeps this object alive; the job that owns it may be gone once the handler returns.
void StepControl::Run() {
  // If this makes the counter 5 and the handler performs a step, it is at least 6 afterwards and
  // the answer is not reported. Still at 5, the answer ends the job, without a detour through the
  // failure handler.
  const std::int64_t counted = ++stepCounter_;
  // Both are taken out first, because a step that the handler starts sets them anew.
  StepHandler* const handler = std::exchange(currentHandler_, nullptr);
  const Error previous = std::exchange(stepResult_, {});

  const Error answer =
      SafeCall([&] { return handler->Handle(previous); }, SafeStepCompletionDetails());
  if (stepCounter_ != counted) return ZQM_ASSERT_AS(answer.IsSuccess(), "Logic broken");
  finalHandler_->Completed(Detail::ToJobResult(answer));
}

}  // namespace Async
