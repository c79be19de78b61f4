/*
 * Converts item keys to and from their stored composite. KeyPattern writes the two fixed strings
 * and lets the key walk its tags into KeyTagBuilder, while Unit2ItemKey reads the fixed strings
 * first and takes the other properties as tags.
 */
#include "items/keys/key_unit.h"

#include "por/handle/value_getter.h"
#include "por/ops/properties.h"
#include "por/query/constraints.h"

namespace Dori::Gxt {
namespace {

constexpr Por::Title kLocalId = "LocalID";
constexpr Por::Title kItemType = "ItemType";

const Common::String& TextOf(const Por::View::Property& property) {
  return Por::Util::GetValue<Common::String>(property.GetValue());
}

class KeyTagBuilder final : public ItemKeyTagConsumer {
 public:
  explicit KeyTagBuilder(const Por::Unit& unit) : unit_(unit) {}

  bool Process(const ItemKeyTag& tag) override {
    unit_.GetProperty(Common::GuidToString(tag.GetID())).SetString(tag.GetValue());
    return false;
  }

 private:
  // The tags set through this handle have to end up in the unit that KeyPattern returns.
  const Por::Unit unit_;
};

}  // namespace

ItemKey Unit2ItemKey(const Por::View::Unit& unit) {
  const Por::View::Property& itemType = Por::Util::GetPropertyValue(unit, kItemType);
  const Por::View::Property& localId = Por::Util::GetPropertyValue(unit, kLocalId);
  ItemKey key(TextOf(localId), Common::ConvertToUtf8(TextOf(itemType)));
  Por::ForEach(Por::AccessComposite(unit), [&key](const Por::View::Property& property) {
    const Por::Title& name = property.GetName();
    // Both were read above. Without this check they would become a tag too, under the null GUID,
    // as their names are no GUIDs.
    if (name == kItemType || name == kLocalId) return;
    // The result of SetTag is dropped, so a repeated GUID is passed over silently. A property that
    // is not a string makes the whole conversion throw.
    key.SetTag({Common::ParseGuidOrNull(name.GetText()), Common::ConvertToUtf8(TextOf(property))});
  });
  return key;
}

Por::Unit Query::Patterns::KeyPattern(const ItemKey& key) {
  Por::Unit unit;
  unit.Apply(Por::Is("Dori::Gxt::ItemKey"));
  Por::MarkAsPrimaryKey(unit);
  unit.GetProperty(kLocalId).SetString(key.GetLocalID());
  unit.GetProperty(kItemType).SetString(key.GetItemType());
  KeyTagBuilder tags(unit);
  key.ForEachTag(tags);
  return unit;
}

}  // namespace Dori::Gxt
