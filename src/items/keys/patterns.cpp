/*
 * Builds the queries by narrowing a pattern step by step: from all items to those below a parent,
 * and from there to a single path element. Keys are embedded in the form that KeyPattern gives
 * them.
 */
#include "items/keys/patterns.h"

#include "por/query/constraints.h"

namespace Dori::Gxt::Query::Patterns {

Por::Unit Items() {
  Por::Unit pattern;
  pattern.Apply(Por::Is("Dori::Gxt::Item"));
  return pattern;
}

Por::Unit ItemsByParent(const ItemKey& key) {
  // Const covers only the handle; the next line still changes the pattern behind it.
  const Por::Unit pattern = Items();
  pattern.Get("Parents").Apply(Por::IncludedInArray(KeyPattern(key)));
  return pattern;
}

Dml::ViewSpec ItemByKey(const ItemKey& key) {
  const Por::Unit pattern = Items();
  pattern.Get("ID").Apply(Por::EqualValue(KeyPattern(key)));
  return Dml::ViewSpec(pattern.GetUnitPtr());
}

Dml::ViewSpec Children(const ItemKey& key) {
  return Dml::ViewSpec(ItemsByParent(key).GetUnitPtr());
}

Dml::ViewSpec ChildByPathElement(const ItemKey& key, const Common::String& pathElement) {
  const Por::Unit pattern = ItemsByParent(key);
  // Adds to the parent condition, so an item has to meet both.
  pattern.Get("PathElement").SetString(pathElement);
  return Dml::ViewSpec(pattern.GetUnitPtr());
}

Dml::ViewSpec ItemTypes(const Por::Construction::UnitFactory& factory) {
  // The composite comes from the caller's factory here, unlike in the item queries, which start
  // from a default unit.
  Por::Unit pattern(factory.CreateComposite());
  pattern.Apply(Por::Is("Dori::Gxt::ItemType"));
  return Dml::ViewSpec(pattern.GetUnitPtr());
}

}  // namespace Dori::Gxt::Query::Patterns
