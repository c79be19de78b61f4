#include "rest/dwip/dwip.h"

#include "rest/dwip/dwip_manager.h"
#include "rest/handler.h"

namespace ZqmRestApi {

ResponsePtr DeactivateDwip(RequestPtr, const Runtime::ServiceHolder& services) {
  return AnswerOrWrapFailure("ZqmRestApi::DeactivateDwip fail", [&] {
    auto* const manager =
        services.GetComponent<DwipManagement::DwipManager>(Runtime::ComponentId::DwipManager);
    DwipManagement::State state{};
    manager->GetState(state).ThrowIfFailure();
    if (state != DwipManagement::State::Inactive) manager->Deactivate().ThrowIfFailure();
    return MakeSuccessResponse();
  });
}

}  // namespace ZqmRestApi
