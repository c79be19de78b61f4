// Reading the entries of a backup's selection. The reader's errors pass through.
#pragma once

#include <memory>
#include <vector>

#include "items/keys/item_key.h"
#include "por/model/construction.h"
#include "por/serialize/serializer.h"

namespace Dori::Gxt {

struct SelectionEntry {
  ItemKey Key;
  std::shared_ptr<Por::Construction::Unit> Options;  // Null when there are none.
  std::vector<Common::String> Excluded;
};

}  // namespace Dori::Gxt

namespace Serialization {

// What these types give to the subjects around them.
const MetaInfoList& GetSelectionSourceMetaInfo();
const MetaInfoList& GetItemIdMetaInfo();
const MetaInfoList& GetItemKeyMetaInfo();

// Reads the unit of the current subject. A failure leaves the key alone; a key that is stored as
// empty throws Por::kDeserializerFailed.
Deserializer& DeserializeItemKey(Deserializer& reader, Dori::Gxt::ItemKey& key);

// All three fields must be stored. After a failure the entry keeps what has been read.
Deserializer& DeserializeSelectionEntry(Deserializer& reader, Dori::Gxt::SelectionEntry& entry);

}  // namespace Serialization
