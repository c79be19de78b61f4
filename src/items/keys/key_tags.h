// Copies of a key with one tag changed.
#pragma once

#include <string_view>

#include "items/keys/item_key.h"

namespace Dori::Gxt {

// Replaces the tag of that id. An empty value changes nothing: a tag that is there stays.
ItemKey WithKeyTag(const ItemKey& key, const Common::Guid& id, std::string_view value);

// These two are about kKindTag.
ItemKey WithKeyTag(const ItemKey& key, std::string_view value);
ItemKey WithoutKeyTag(const ItemKey& key);

}  // namespace Dori::Gxt
