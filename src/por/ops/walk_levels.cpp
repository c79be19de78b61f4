/*
 * Visits a tree level by level without a queue: each pass starts at the root again and hands over
 * just the units at one depth. For a composite with A = 1 and B = [2], the passes give the root,
 * then A's and B's values, then 2.
 */
#include "por/ops/walk_levels.h"

#include <cstddef>

#include "por/model/cast.h"

namespace Por::Util {
namespace {

// One pass over the units at one depth.
struct UnitShuttle {
  // True when the walk is over.
  bool Descend(const View::Unit& unit, std::size_t levels) {
    if (levels == 0) {
      // An empty array or composite counts too, which costs one further pass that hands over
      // nothing.
      hasDeeperLevel = hasDeeperLevel || IsArray(unit) || IsComposite(unit);
      stopped = processor.Process(unit);
    } else if (const auto* array = AsArray(unit)) {
      // True ends the loops at all depths above as well.
      ForEach(*array, [&](const View::Unit& element) { return Descend(element, levels - 1); });
    } else if (const auto* composite = AsComposite(unit)) {
      ForEach(*composite, [&](const View::Property& property) {
        return Descend(property.GetValue(), levels - 1);
      });
    }
    return stopped;
  }

  ItemProcessor<const View::Unit>& processor;
  bool hasDeeperLevel = false;
  bool stopped = false;
};

}  // namespace

void WalkUnitLevels(const View::Unit& root, ItemProcessor<const View::Unit>& processor) {
  for (std::size_t depth = 0;; ++depth) {
    // A new shuttle for each depth, as hasDeeperLevel must start out false.
    UnitShuttle shuttle{processor};
    if (shuttle.Descend(root, depth) || !shuttle.hasDeeperLevel) return;
  }
}

}  // namespace Por::Util
