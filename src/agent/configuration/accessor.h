#pragma once

#include "agent/configuration/records.h"
#include "runtime/service_holder.h"

namespace Msp::Agent {

// The service's keeper of the configuration. It is read whole, changed, and written back whole.
// Thread-safe: handlers call it from the server's worker threads at once.
class ConfigurationAccessor {
 public:
  virtual ~ConfigurationAccessor() = default;

  // The caller's own copy.
  virtual Dto::Configuration GetConfiguration() = 0;
  virtual void SetConfiguration(Dto::Configuration configuration) = 0;
};

// Both throw the service holder's errors.
inline ConfigurationAccessor& GetConfigurationAccessor(const Runtime::ServiceHolder& services) {
  return *services.GetComponent<ConfigurationAccessor>(Runtime::ComponentId::AgentConfiguration);
}
inline Dto::Configuration GetConfiguration(const Runtime::ServiceHolder& services) {
  return GetConfigurationAccessor(services).GetConfiguration();
}

}  // namespace Msp::Agent
