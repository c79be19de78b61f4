// The fixed upper levels of the registry, which map key paths to directories.
#pragma once

#include <optional>
#include <vector>

#include "registry/items/item.h"

namespace Common::Registry {

// Not thread-safe while it is built; any thread may read it after that.
struct StandardTree {
  explicit StandardTree(StringView nodeName) : name(nodeName) {}
  bool IsLeaf() const { return location.has_value(); }

  String name;
  std::vector<StandardTree> children;
  std::optional<StorageLocation> location;  // In place of children.
};

// Adds a leaf at that path, and the levels above it that are missing.
void AddStorageMapping(StandardTree& tree, StringView path, const StorageLocation& location);

// The item of the tree's root. The factory makes the items of the leaves.
std::unique_ptr<Item> MakeRootItem(StandardTree tree, std::unique_ptr<ItemFab> fab);

}  // namespace Common::Registry
