#include "rest/resources/machine.h"

#include "rest/query.h"

namespace ZqmRestApi {

Por::Unit MakeMachineInstancePattern() {
  Por::Unit pattern = MakeTypePattern("InstanceManagement::Instance");
  pattern.Get("Type").SetDWord(kMachineInstanceType);
  return pattern;
}

Dml::ViewSpec MakeMachineQuery(const Common::Guid& id) {
  const Por::Unit pattern = MakeTypePattern("MachineManagement::Machine");
  pattern.Get("ID").SetGuid(id);
  return Dml::ViewSpec(pattern.GetUnitPtr());
}

}  // namespace ZqmRestApi
