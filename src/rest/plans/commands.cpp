#include "rest/plans/commands.h"

#include "async/control/waiting.h"
#include "protection/commands.h"
#include "runtime/task_engine.h"

namespace ZqmRestApi {
namespace {

using Common::Guid;
using Runtime::ServiceHolder;

Por::Unit MakeIdArgument(const Guid& planId) {
  Por::Unit argument;
  argument.SetGuid(planId);
  return argument;
}

}  // namespace

Guid SendCommand(const Guid& parentProcess, const Guid& requestType, const Por::Unit& argument,
                 const ServiceHolder& services) {
  auto* const translator =
      services.GetComponent<Duv::MessageTranslator>(Runtime::ComponentId::MessageTranslator);
  Duv::Brain* const brain = services.GetBrain();

  Duv::Message message{.requestType = requestType, .argument = argument.GetUnitPtr()};
  if (!parentProcess.IsNull()) message.origin = Duv::ActivityOrigin{parentProcess, {}};
  Duv::CommandRoute route;
  translator->Translate(message, route).ThrowIfFailure();

  Guid activityId;
  Async::PerformAndWait([&](Async::ActionHandler& handler) {
    return brain->ExecuteCommand(route, activityId, handler);
  }).ThrowIfFailure();
  return activityId;
}

Guid SendDeployPlanCommand(const Por::Unit& plan, const ServiceHolder& services) {
  return SendCommand({}, Dori::Protection::kDeployPlanCommandId, plan, services);
}

Guid SendDeletePlanCommand(const Guid& planId, const ServiceHolder& services) {
  return SendCommand({}, Dori::Protection::kDeletePlanCommandId, MakeIdArgument(planId), services);
}

Guid SendStopPlanCommand(const Guid& planId, const ServiceHolder& services) {
  return SendCommand({}, Dori::Protection::kStopPlanCommandId, MakeIdArgument(planId), services);
}

}  // namespace ZqmRestApi
