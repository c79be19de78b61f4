#include "por/ops/map_element.h"

#include "por/ops/properties.h"

namespace Por::Util {
namespace {

// Null also for a unit that is no composite.
template <typename Unit>
Unit* PropertyValueOrNull(Unit& unit, const Title& name) {
  auto* composite = AsComposite(unit);
  auto* property = composite != nullptr ? FindProperty(*composite, name) : nullptr;
  return property != nullptr ? &property->GetValue() : nullptr;
}

// A "first" that is no string counts as the empty key.
bool HasKey(const View::Unit& entry, const Title& key) {
  const View::Unit* first = PropertyValueOrNull(entry, "first");
  if (first == nullptr) return false;
  const auto* text = AsValue<Common::String>(*first);
  return key == (text != nullptr ? Title(text->Get()) : Title());
}

template <typename Unit>
Unit* FindElement(Unit* map, const Title& key) {
  if (map == nullptr) return nullptr;
  auto* entries = AsArray(*map);
  if (entries == nullptr) return PropertyValueOrNull(*map, key);

  Unit* value = nullptr;
  ForEach(*entries, [&](Unit& entry) {
    if (!HasKey(entry, key)) return false;
    value = PropertyValueOrNull(entry, "second");
    return true;
  });
  return value;
}

}  // namespace

const View::Unit* FindMapElement(const View::Unit* map, const Title& key) {
  return FindElement(map, key);
}

Construction::Unit* FindMapElement(Construction::Unit* map, const Title& key) {
  return FindElement(map, key);
}

}  // namespace Por::Util
