#include "runtime/addon_browser.h"

#include "common/diagnostics/trace.h"
#include "runtime/errors.h"
#include "runtime/loader_provider_client.h"
#include "runtime/messages.h"

namespace Core {

void AddonBrowser::Initialize(const Common::String& folder, const std::string& name) {
  try {
    loader_ = AddonLoaderProviderClient::GetInstance().GetLoader(folder, name);
  } catch (const Common::Error& error) {
    Common::Trace(
        Common::kLogError,
        Common::Error(Runtime::kNoAddonLoader, Runtime::NoAddonLoaderKey).WithReason(error));
  }
}

}  // namespace Core
