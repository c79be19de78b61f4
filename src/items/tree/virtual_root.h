// The item above all others. Its key with a kind tag is the root of one view of the tree, such as
// that of the disks.
#pragma once

#include <string_view>

#include "dml/view/view_spec.h"
#include "items/keys/item_key.h"
#include "por/model/factory.h"

namespace Dori::Gct {

Gxt::ItemKey MakeVirtualRootKey();

// The query of the root with that kind tag, or with none. Like every item query it is made by the
// process-wide factory, not by the one given.
Dml::ViewSpec MakeVirtualRootPattern(std::string_view kind,
                                     const Por::Construction::UnitFactory& factory);
Dml::ViewSpec MakeVirtualRootPattern(const Por::Construction::UnitFactory& factory);

// The service's component that knows the root. Thread-safe.
class RootKeyProviderComponent {
 public:
  virtual ~RootKeyProviderComponent() = default;
  virtual const Gxt::ItemKey& GetRootKey() const = 0;
};

}  // namespace Dori::Gct
