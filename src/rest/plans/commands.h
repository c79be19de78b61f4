// The one road by which plans are changed: commands to the service's task engine.
//
// Each function blocks until the engine has started an activity, and returns its id. The engine's
// failures, and those of finding it, are thrown unchanged. Nothing checks that the plan exists.
#pragma once

#include "common/guid.h"
#include "por/handle/unit.h"
#include "runtime/service_holder.h"

namespace ZqmRestApi {

// With the null GUID as the parent process, the message has no origin.
Common::Guid SendCommand(const Common::Guid& parentProcess, const Common::Guid& requestType,
                         const Por::Unit& argument, const Runtime::ServiceHolder& services);

Common::Guid SendDeployPlanCommand(const Por::Unit& plan, const Runtime::ServiceHolder& services);
Common::Guid SendDeletePlanCommand(const Common::Guid& planId,
                                   const Runtime::ServiceHolder& services);
Common::Guid SendStopPlanCommand(const Common::Guid& planId,
                                 const Runtime::ServiceHolder& services);

}  // namespace ZqmRestApi
