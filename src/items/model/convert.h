// Items and item types from the units in which the object store keeps them. The results refer to
// nothing in their source.
#pragma once

#include "items/keys/key_unit.h"
#include "items/model/item.h"
#include "items/model/item_type.h"

namespace Dori::Gxt {

// The elements of an array, each once, in the order of first appearance. Throw Por::kTypeMismatch
// and what Unit2ItemKey throws.
std::vector<ItemKey> Unit2ItemKeyList(const Por::View::Unit& unit);
std::vector<std::string> Unit2ItemTypeIDList(const Por::View::Unit& unit);

// From "ID" and the optional "ParentTypes" and "Extensions". Throws kConversionFailed.
std::unique_ptr<ItemType> Unit2Type(const Por::View::Unit& unit,
                                    const Por::Construction::UnitFactory& factory);

// From "ID", "DisplayedName", "PathElement" and the optional "Parents" and "Attributes". Throws
// kConversionFailed.
std::unique_ptr<Item> Unit2Item(const Por::View::Unit& unit,
                                const Por::Construction::UnitFactory& factory);

}  // namespace Dori::Gxt
