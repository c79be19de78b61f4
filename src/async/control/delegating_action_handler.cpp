#include "async/control/delegating_action_handler.h"

#include "common/diagnostics/assert.h"

namespace Async {

void DelegatingActionHandler::Completed(const Common::Error& result) {
  Common::Error translated;
  try {
    translated = Translate(result);
  } catch (const Common::Error& thrown) {
    translated = Common::Error(thrown).WithReason(result);
  }
  ZQM_ASSERT_AS(target_ != nullptr, "Invalid Delegating Action Handler state.");
  if (target_ != nullptr) target_->Completed(translated);
}

}  // namespace Async
