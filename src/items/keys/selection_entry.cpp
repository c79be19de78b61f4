/*
 * Reads item keys and selection entries from a deserializer and supplies the type descriptions of
 * the stored forms. An entry is read field by field, each within a scope that names the field, and
 * its key goes through DeserializeItemKey.
 */
#include "items/keys/selection_entry.h"

#include "items/keys/key_unit.h"
#include "items/keys/messages.h"
#include "por/errors.h"
#include "por/serialize/fields.h"
#include "por/serialize/por_aware.h"

namespace Serialization {

const MetaInfoList& GetSelectionSourceMetaInfo() {
  static const MetaInfoList list =
      MakeMetaInfo({{"Is", kStringValue, "Dori::Gct::SelectionSource"}});
  return list;
}

const MetaInfoList& GetItemIdMetaInfo() {
  static const MetaInfoList list = MakeMetaInfo({{"Is", kStringValue, "Dori::Gxt::ItemID"}});
  return list;
}

const MetaInfoList& GetItemKeyMetaInfo() {
  static const MetaInfoList list =
      MakeMetaInfo({{"Is", kStringValue, "Dori::Gxt::ItemKey"}, {"PrimaryKey", kNilValue, ""}});
  return list;
}

Deserializer& DeserializeItemKey(Deserializer& reader, Dori::Gxt::ItemKey& key) {
  Por::Construction::UnitPtr unit;
  Por::Serialization::LoadUnit(reader, unit);
  // The unit is dereferenced below, so a null one has to end here. The key is assigned only after
  // a successful conversion and otherwise keeps its old value.
  if (unit == nullptr) throw Common::Error(Por::kDeserializerFailed, Dori::Gxt::ItemKeyEmptyKey);
  key = Dori::Gxt::Unit2ItemKey(*unit);
  return reader;
}

Deserializer& DeserializeSelectionEntry(Deserializer& reader, Dori::Gxt::SelectionEntry& entry) {
  {
    // The braces close this scope before the next field opens; otherwise the scopes would nest. If
    // a later field throws, the entry already holds the new key.
    const ReadSubjectScope field(reader, {"Key"});
    DeserializeItemKey(reader, entry.Key);
  }
  {
    const ReadSubjectScope field(reader, {"Options"});
    Por::Serialization::LoadSharedUnit(reader, entry.Options);
  }
  const ReadSubjectScope field(reader, {"Excluded"});
  ReadVector(reader, entry.Excluded);
  return reader;
}

}  // namespace Serialization
