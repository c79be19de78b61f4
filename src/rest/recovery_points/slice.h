#pragma once

#include <json/value.h>

#include "items/keys/item_key.h"
#include "por/handle/const_unit.h"

namespace ZqmRestApi::RecoveryPoints {

// The recovery-point document of a slice. `machine` and `key` are as for GetAvalibleActions. Throws
// for a slice of the wrong shape.
Json::Value ConvertSlice(const Por::ConstUnit& slice, const Por::ConstUnit& machine,
                         const Dori::Gxt::ItemKey& key);

}  // namespace ZqmRestApi::RecoveryPoints
