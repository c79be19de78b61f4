#include "runtime/component_registry.h"

#include <utility>

#include "common/text/format_message.h"
#include "runtime/errors.h"
#include "runtime/messages.h"

namespace Runtime {
namespace {

constexpr std::pair<ComponentId, std::string_view> kComponentNames[] = {
    {ComponentId::TaskManager, "TaskManagement::TaskManager"},
    {ComponentId::MachineManager, "MachineManagement::MachineManager"},
    {ComponentId::ConfigurationManager, "ConfigurationManagement::ConfigurationManager"},
    {ComponentId::PostOffice, "Dml::PostOffice"},
    {ComponentId::ObjectRegistry, "Dml::ObjectRegistry"},
    {ComponentId::EnvironmentAccessor, "EnvironmentAccessor"},
    {ComponentId::UnitFactoryProvider, "Por::UnitFactoryProvider"},
    // The third "s" is how error documents and logs have always spelt it.
    {ComponentId::MessageProcessor, "Duv::MesssageProcessor"},
    {ComponentId::MessagingSystem, "Messaging::MessagingSystem"},
    {ComponentId::SessionManager, "Core::Sessions::SessionManager"},
};

Common::String Describe(ComponentId id, const Common::MessageKey& byName,
                        const Common::MessageKey& byId, std::string_view typeName = {}) {
  const std::string name = GetComponentName(id);
  return name.empty() ? Common::FormatMessage(byId, static_cast<std::uint32_t>(id), typeName)
                      : Common::FormatMessage(byName, name, typeName);
}

}  // namespace

std::string GetComponentName(ComponentId id) {
  for (const auto& [known, name] : kComponentNames) {
    if (known == id) return std::string(name);
  }
  return {};
}

Common::Error MakeNotFoundError(ComponentId id) {
  return {kComponentNotFound, Describe(id, NotFoundByNameKey, NotFoundByIdKey)};
}

Common::Error MakeBadCastError(ComponentId id, std::string_view typeName) {
  return {kComponentBadCast, Describe(id, BadCastByNameKey, BadCastByIdKey, typeName)};
}

}  // namespace Runtime
