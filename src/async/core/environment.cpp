#include "async/core/environment.h"

namespace Async {

ThreadEnvironmentScope::ThreadEnvironmentScope(Executor* executor,
                                               std::shared_ptr<ThreadEnvironment> environment)
    : environment_(std::move(environment)) {
  if (!environment_) return;
  saved_ = executor->CaptureEnvironment();
  environment_->Enter();
}

ThreadEnvironmentScope::~ThreadEnvironmentScope() {
  if (!environment_) return;
  environment_->Leave();
  saved_->Restore();
}

CapturedEnvironment::CapturedEnvironment() {
  if (Service* service = GetService()) {
    executor_ = service->GetExecutor();
    environment_ = executor_->CaptureEnvironment();
  }
}

void EnvironmentPreservingHandler::Completed(const Common::Error& result) {
  const ThreadEnvironmentScope scope = environment_.Enter();
  delegate_.Completed(result);
}

}  // namespace Async
