/*
 * Runs a function once, on a service thread or in place, and passes its outcome to a handler;
 * whichever of Launch, RunInPlace and Cancel comes first claims the job through `begun_`.
 */
#include "host/store/service_job.h"

#include <utility>

#include "async/errors.h"

namespace Host {

std::shared_ptr<Async::Job> ServiceJob::Start(Function function, Async::ActionHandler& handler) {
  const auto job = std::make_shared<ServiceJob>(std::move(function), handler);
  job->Launch();
  return job;
}

void ServiceJob::Launch() {
  if (begun_.exchange(true)) return;
  self_ = shared_from_this();
  Async::GetService()->Execute(*this, *this);
}

void ServiceJob::RunInPlace() {
  if (!begun_.exchange(true)) Completed(Execute());
}

void ServiceJob::Cancel() {
  // Set before the launch, so that a job begun here finds it in Execute and skips its function.
  cancelled_ = true;
  Launch();
}

void ServiceJob::ThrowIfCancelled() const {
  if (cancelled_) Async::MakeCancelledError().ThrowErrorCopy();
}

Common::Error ServiceJob::Execute() {
  const Function function = std::exchange(function_, nullptr);
  try {
    ThrowIfCancelled();
    function(*this);
    return {};
  } catch (const Common::Error& error) {
    return error;
  } catch (const std::exception& error) {
    return {Async::kStdExceptionThrown, error.what()};
  } catch (...) {
    return Common::Error(Async::kUnknownExceptionThrown);
  }
}

void ServiceJob::Completed(const Common::Error& result) {
  // A local owner keeps the job alive until the handler has returned.
  const auto self = std::move(self_);
  handler_.Completed(result);
}

}  // namespace Host
