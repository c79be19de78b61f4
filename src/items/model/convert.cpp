#include "items/model/convert.h"

#include <algorithm>

#include "items/errors.h"
#include "items/messages.h"
#include "por/handle/value_getter.h"
#include "por/ops/copy.h"
#include "por/ops/properties.h"

namespace Dori::Gxt {
namespace {

using Por::Construction::UnitFactory;
using Por::Util::FindPropertyValue;
using Por::Util::GetPropertyValue;
using Por::Util::GetValue;
using Por::View::Property;
using Por::View::Unit;

std::string Unit2ItemTypeID(const Unit& unit) { return Por::Util::GetText(unit); }

template <typename T>
std::vector<T> ReadDistinct(const Unit& array, T (*convert)(const Unit&)) {
  std::vector<T> list;
  Por::ForEach(Por::AccessArray(array), [&](const Unit& element) {
    T value = convert(element);
    if (std::ranges::find(list, value) == list.end()) list.push_back(std::move(value));
  });
  return list;
}

template <typename T>
std::vector<T> ReadOptionalList(const Unit& owner, const Por::Title& name,
                                std::vector<T> (*convert)(const Unit&)) {
  const Property* property = FindPropertyValue(owner, name);
  return property != nullptr ? convert(property->GetValue()) : std::vector<T>();
}

Por::Construction::UnitPtr CopyOptional(const Unit& owner, const Por::Title& name,
                                        const UnitFactory& factory) {
  const Property* property = FindPropertyValue(owner, name);
  return property != nullptr ? Por::Util::CopyUnit(property->GetValue(), factory) : nullptr;
}

}  // namespace

std::vector<ItemKey> Unit2ItemKeyList(const Unit& unit) { return ReadDistinct(unit, Unit2ItemKey); }

std::vector<std::string> Unit2ItemTypeIDList(const Unit& unit) {
  return ReadDistinct(unit, Unit2ItemTypeID);
}

std::unique_ptr<ItemType> Unit2Type(const Unit& unit, const UnitFactory& factory) {
  try {
    std::string id = Unit2ItemTypeID(GetPropertyValue(unit, "ID").GetValue());
    return std::make_unique<ItemType>(std::move(id),
                                      ReadOptionalList(unit, "ParentTypes", Unit2ItemTypeIDList),
                                      CopyOptional(unit, "Extensions", factory));
  } catch (const Common::Error& cause) {
    throw Common::Error(kConversionFailed, MalformedItemTypeKey).WithReason(cause);
  }
}

std::unique_ptr<Item> Unit2Item(const Unit& unit, const UnitFactory& factory) {
  try {
    const Unit& id = GetPropertyValue(unit, "ID").GetValue();
    const Unit& displayedName = GetPropertyValue(unit, "DisplayedName").GetValue();
    const Unit& pathElement = GetPropertyValue(unit, "PathElement").GetValue();
    ItemKey key = Unit2ItemKey(id);
    const Common::String& element = GetValue<Common::String>(pathElement);
    const Common::String& name = GetValue<Common::String>(displayedName);
    return std::make_unique<ReadOnlyItem>(std::move(key), element,
                                          ReadOptionalList(unit, "Parents", Unit2ItemKeyList), name,
                                          CopyOptional(unit, "Attributes", factory));
  } catch (const Common::Error& cause) {
    throw Common::Error(kConversionFailed, MalformedItemKey).WithReason(cause);
  }
}

}  // namespace Dori::Gxt
