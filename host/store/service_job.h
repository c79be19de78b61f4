#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "async/core/action.h"
#include "async/core/service.h"

namespace Host {

// A job of a stand-in: it runs a function once and completes the handler with what that throws, or
// with success. Cancel never blocks, and the completion always follows the function's end.
class ServiceJob final : public Async::BaseJob,
                         public std::enable_shared_from_this<ServiceJob>,
                         private Async::Work,
                         private Async::ActionHandler {
 public:
  // It is destroyed before the completion.
  using Function = std::function<void(const ServiceJob&)>;

  // Makes a job and launches it.
  static std::shared_ptr<Async::Job> Start(Function function, Async::ActionHandler& handler);

  // The job must be owned by a std::shared_ptr.
  ServiceJob(Function function, Async::ActionHandler& handler)
      : function_(std::move(function)), handler_(handler) {}

  // These run the function on a thread of the asynchronous service, and on the calling one. Only
  // the first call of either counts.
  void Launch();
  void RunInPlace();

  // A job that has not begun ends without running its function.
  void Cancel() override;

  // For the function to call between its steps.
  void ThrowIfCancelled() const;

 private:
  Common::Error Execute() override;
  void Completed(const Common::Error& result) override;

  Function function_;
  Async::ActionHandler& handler_;
  std::atomic<bool> begun_ = false;
  std::atomic<bool> cancelled_ = false;
  std::shared_ptr<ServiceJob> self_;  // From the launch to the completion.
};

}  // namespace Host
