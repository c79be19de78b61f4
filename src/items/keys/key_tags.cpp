/*
 * Changes tags on a copy, so the caller's key stays as it was.
 */
#include "items/keys/key_tags.h"

#include "items/keys/well_known.h"

namespace Dori::Gxt {

ItemKey WithKeyTag(const ItemKey& key, const Common::Guid& id, std::string_view value) {
  ItemKey copy = key;
  if (!value.empty()) {
    // SetTag refuses a GUID that is already present, so without this step the old value would
    // stay.
    copy.RemoveTag(id);
    copy.SetTag({id, std::string(value)});
  }
  return copy;
}

ItemKey WithKeyTag(const ItemKey& key, std::string_view value) {
  return WithKeyTag(key, kKindTag, value);
}

ItemKey WithoutKeyTag(const ItemKey& key) {
  ItemKey copy = key;
  copy.RemoveTag(kKindTag);
  return copy;
}

}  // namespace Dori::Gxt
