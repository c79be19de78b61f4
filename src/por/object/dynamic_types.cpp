#include "por/object/dynamic_types.h"

#include <functional>
#include <map>

namespace Por {
namespace {

auto& ConstructionDynamicContext() {
  static std::map<Common::String, Util::BuilderFunction, std::less<>> creators;
  return creators;
}

}  // namespace

void RegisterDynamicType(const Common::String& typeName, Util::BuilderFunction creator) {
  ConstructionDynamicContext()[typeName] = creator;
}

Construction::UnitPtr CreateDynamicType(Common::StringView typeName,
                                        const Construction::UnitFactory& factory) {
  const auto& creators = ConstructionDynamicContext();
  const auto found = creators.find(typeName);
  return found != creators.end() ? BuildComposite(found->second, factory) : nullptr;
}

Construction::UnitPtr BuildComposite(Util::BuilderFunction creator,
                                     const Construction::UnitFactory& factory) {
  return creator(Util::MakeUnitBuilder(factory).Composite()).End().Release();
}

}  // namespace Por
