#pragma once

#include "items/human_path/display_name_mode.h"

namespace Dori::Human {

// Where the paths of an item start and how they are written.
// A plain value: any thread may read it while no thread changes it.
struct ResolveSettings {
  // A path may start just below one of these ancestors.
  std::vector<Gxt::ItemKey> FixedResolveRoots{};
  // A path may start with the nearest item of one of these types.
  std::vector<std::string> ResolveRoots{};
  // Ancestors of these types are left out of a path.
  std::vector<std::string> ResolveShadowLayer{};
  Human::DisplayNameMode DisplayNameMode{};
  // The attributes in which an item may hold a ready path.
  std::vector<Common::String> HumanPathRefs{};

  void Clear() { *this = {}; }

  // These two replace all settings. They throw Por::kTypeMismatch for a unit that is no composite.
  void LoadFromType(const Gxt::ItemType& type);
  // The context's "HumanMatchByDisplayName" holds over `displayNames`.
  void SetFixedRoot(const Gxt::ItemKey& root, const KeySource& context, bool displayNames);
};

}  // namespace Dori::Human
