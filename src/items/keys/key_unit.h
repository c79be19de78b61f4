// The form in which the object store keeps an item key: a composite of the strings "LocalID" and
// "ItemType" and of one string for each tag, named by the tag's GUID.
#pragma once

#include "items/keys/item_key.h"
#include "por/handle/unit.h"

namespace Dori::Gxt {

// Traits are ignored, and the type and the tag values end at a NUL. A property whose name is no
// GUID is a tag of the null GUID; of two with one GUID, the first counts. Throws
// Por::kPropertyNotFound and Por::kTypeMismatch.
ItemKey Unit2ItemKey(const Por::View::Unit& unit);

namespace Query::Patterns {

// A new unit with the traits "Is" and "PrimaryKey". An item's "Parents" must hold exactly this
// form, since the search for children compares traits too.
Por::Unit KeyPattern(const ItemKey& key);

}  // namespace Query::Patterns
}  // namespace Dori::Gxt
