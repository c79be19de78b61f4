// Items and item types as the object store keeps them. Link `items` and `por_test_support`.
#pragma once

#include <optional>
#include <vector>

#include "items/keys/key_unit.h"
#include "por/model/cast.h"
#include "por/ops/properties.h"
#include "tests/support/por/trees.h"

namespace Testing {

inline Tree KeyUnit(const Dori::Gxt::ItemKey& key) {
  return Dori::Gxt::Query::Patterns::KeyPattern(key).Copy();
}

// Its path element is its local id, and its displayed name that with a "!".
inline Tree ItemRow(const Dori::Gxt::ItemKey& key,
                    const std::vector<Dori::Gxt::ItemKey>& parents = {},
                    const std::optional<Tree>& attributes = {}) {
  Tree parentKeys = Array();
  for (const auto& parent : parents) Por::AccessArray(*parentKeys).PushBack(KeyUnit(parent).Copy());
  Tree row = Composite({{"ID", KeyUnit(key)},
                        {"PathElement", key.GetLocalID()},
                        {"DisplayedName", key.GetLocalID() + u"!"},
                        {"Parents", parentKeys}})
                 .With("Is", u"Dori::Gxt::Item");
  if (attributes) {
    Por::Util::AddProperty(*row, "Attributes", attributes->Copy(), Por::GetInMemoryUnitFactory());
  }
  return row;
}

inline Tree ItemTypeRow(const char16_t* id, const Tree& extensions = Composite()) {
  return Composite({{"ID", Tree(id).With("PrimaryKey")}, {"Extensions", extensions}})
      .With("Is", u"Dori::Gxt::ItemType");
}

}  // namespace Testing
