// The named values by which item providers steer human paths. Each reader is named after its key.
//
// Badly typed data counts as absent: a missing key, a null unit or a value of another kind gives
// the fallback, and a list with one bad element is empty. Only the readers of single values throw,
// Por::kTypeMismatch, for a unit that is no composite.
#pragma once

#include <cstdint>
#include <optional>

#include "items/model/item.h"
#include "items/model/item_type.h"
#include "por/model/title.h"

namespace Dori::Human {

// A type's extensions, an item's attributes or a caller's context. May be null.
using KeySource = std::shared_ptr<const Por::View::Unit>;

std::vector<std::string> ReadStringArray(const KeySource& source, const Por::Title& key);
std::vector<Common::String> ReadTextArray(const KeySource& source, const Por::Title& key);
std::optional<Common::String> ReadText(const KeySource& source, const Por::Title& key);
bool ReadBoolFlag(const KeySource& source, const Por::Title& key, bool fallback);

// Of a type's extensions. ResolveSettings tells what the first four mean.

std::vector<Gxt::ItemKey> ReadFixedResolveRoots(const Gxt::ItemType& type);
std::vector<std::string> ReadResolveRoots(const Gxt::ItemType& type);
std::vector<std::string> ReadResolveShadowLayer(const Gxt::ItemType& type);
std::vector<Common::String> ReadHumanPathRefs(const Gxt::ItemType& type);
// The type's human names; the first is its route type.
std::vector<Common::String> ReadTypeAlternativeNames(const Gxt::ItemType& type);
// An expert names the items of other types: those of its layer or, if it has none, those whose
// route type is among its protocols.
bool IsResolveExpert(const Gxt::ItemType& type);
std::vector<std::string> ReadHumanResponsibilityLayer(const Gxt::ItemType& type);
std::vector<Common::String> ReadHumanProtocols(const Gxt::ItemType& type);

// Of an item's attributes.

std::vector<Common::String> ReadItemAlternativeNames(const Gxt::Item& item);
std::optional<bool> ReadCaseSensitiveResolveFlag(const Gxt::Item& item);
// Ranks the routes through the item; a negative one rejects them. 0 unless it is an sdword.
std::int32_t ReadHumanRouteType(const Gxt::Item& item);

// Of a type's extensions or a context.
bool ReadHumanMatchByDisplayName(const KeySource& source, bool fallback);

// Of a context. Also throws what Gxt::Unit2ItemKey throws.
std::optional<Gxt::ItemKey> ReadFixedHumanRoot(const KeySource& source);

}  // namespace Dori::Human
