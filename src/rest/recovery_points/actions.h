#pragma once

#include <json/value.h>

#include "items/keys/item_key.h"
#include "por/handle/const_unit.h"

namespace ZqmRestApi::RecoveryPoints {

// The sorted names of what a client may do with a recovery point, from the slice's "Attributes",
// the "Info" of the resource's machine and the resource's key. Empty for a slice of unknown type or
// location; "needChangeAgent" alone when nothing is left. Throws for a unit of the wrong shape.
Json::Value GetAvalibleActions(const Por::ConstUnit& attributes, const Por::ConstUnit& machine,
                               const Dori::Gxt::ItemKey& key);

}  // namespace ZqmRestApi::RecoveryPoints
