// Which route types may name an item. The item types decide; key_readers.h lists their settings.
#pragma once

#include "items/human_path/resolve_settings.h"
#include "items/tree/hierarchy.h"

namespace Dori::Human {

struct Responsibility {
  Common::String routeType{};
  // The route type of the expert that serves this one as a protocol, and is shown in its place.
  std::optional<Common::String> delegate{};
  ResolveSettings settings{};
};

// Those of the experts whose layer holds the item's type, in the order of their ids, and then that
// of the type itself unless it is proxied. A type without a route type has none, and an unknown
// type gives the empty list. Throws Por::kTypeMismatch for extensions that are no composite.
std::vector<Responsibility> GetResponsibilities(const Gxt::ItemKey& key,
                                                const Gxt::Hierarchy& hierarchy);

// The protocols of all types of that route type, without adjacent repetitions.
std::vector<Common::String> CollectHumanProtocols(const Common::String& routeType,
                                                  const Gxt::Hierarchy& hierarchy);

}  // namespace Dori::Human
