#include "items/tree/virtual_root.h"

#include "items/keys/key_tags.h"
#include "items/keys/patterns.h"

namespace Dori::Gct {

Gxt::ItemKey MakeVirtualRootKey() { return {u".", "engine::virtual_root"}; }

Dml::ViewSpec MakeVirtualRootPattern(std::string_view kind, const Por::Construction::UnitFactory&) {
  return Gxt::Query::Patterns::ItemByKey(Gxt::WithKeyTag(MakeVirtualRootKey(), kind));
}

Dml::ViewSpec MakeVirtualRootPattern(const Por::Construction::UnitFactory& factory) {
  return MakeVirtualRootPattern("", factory);
}

}  // namespace Dori::Gct
