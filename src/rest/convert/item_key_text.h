// The ids by which clients name items. There are three forms, and no escaping in the first two:
//
//   phm.LOCAL-ID[.KIND[.MACHINE]]                  machines and their groups
//   url.LOCAL-ID                                   only read
//   [["ItemType","..."],["LocalID","..."],...]     any other key; ends with a line feed
//
// The first form does not always read back as it was written: the kind stays abbreviated, and
// without a kind the machine takes its place. Clients hold such ids, so it stays that way.
#pragma once

#include <string>

#include <json/value.h>

#include "items/keys/item_key.h"
#include "por/handle/const_unit.h"

namespace ZqmRestApi {

// The id of a key unit, as a JSON string. Throws Por::kConversionFailed.
Json::Value SerializeItemKey(const Por::ConstUnit& key);
// The same as compact JSON text, appended.
void WriteItemKey(const Por::ConstUnit& key, std::string& text);

// Throws Http::kBadRequest and Http::kWrongFormat, and std::runtime_error where a JSON value is no
// text.
Dori::Gxt::ItemKey DeserializeItemKey(const Json::Value& id);

}  // namespace ZqmRestApi
