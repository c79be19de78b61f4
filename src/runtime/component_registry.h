#pragma once

#include <string>
#include <string_view>

#include "common/dynamic_caster.h"
#include "common/error/error.h"
#include "runtime/component_id.h"

// The service's components. It belongs to the service and outlives the plug-in's use of it.
// Thread-safe, as is each component's Cast.
class ComponentRegistry {
 public:
  virtual ~ComponentRegistry() = default;

  // Null when nothing is registered under the id.
  virtual Common::DynamicCaster* Get(Runtime::ComponentId id) = 0;
};

namespace Runtime {

// The name by which error texts know the component; empty for most ids.
std::string GetComponentName(ComponentId id);

Common::Error MakeNotFoundError(ComponentId id);
// `typeName` is the mangled name of the interface that the component lacks.
Common::Error MakeBadCastError(ComponentId id, std::string_view typeName);

}  // namespace Runtime
