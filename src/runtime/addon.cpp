#include "runtime/addon.h"

#include "common/diagnostics/trace.h"
#include "runtime/loader_provider_client.h"

namespace Core {

void AddonImpl::Initialize(const AddonSettings& settings) {
  AddonLoaderProviderClient::SetInstance(settings.loaderProvider);
  Common::SetTraceLevel(static_cast<int>(settings.traceLevel));
}

}  // namespace Core
