// The queries that find items in the object store. Each call builds new units, and no query has
// options.
#pragma once

#include "dml/view/view_spec.h"
#include "items/keys/key_unit.h"

namespace Dori::Gxt::Query::Patterns {

// All items.
Por::Unit Items();
// Those that have the key among their parents.
Por::Unit ItemsByParent(const ItemKey& key);

Dml::ViewSpec ItemByKey(const ItemKey& key);
Dml::ViewSpec Children(const ItemKey& key);
Dml::ViewSpec ChildByPathElement(const ItemKey& key, const Common::String& pathElement);

Dml::ViewSpec ItemTypes(const Por::Construction::UnitFactory& factory);

}  // namespace Dori::Gxt::Query::Patterns
