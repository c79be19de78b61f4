#pragma once

#include "async/core/action.h"

namespace Async {

// Forwards the result to a handler that is set later, but before the completion arrives.
// Completed may come on any thread; SetHandler comes before it, on the thread that starts the job.
class DelegatingActionHandler : public ActionHandler {
 public:
  void SetHandler(ActionHandler* target) { target_ = target; }
  void Completed(const Common::Error& result) override;

 private:
  // What to forward. A Common::Error thrown here is forwarded with the result as its cause.
  virtual Common::Error Translate(const Common::Error& result) { return result; }

  ActionHandler* target_ = nullptr;
};

}  // namespace Async
