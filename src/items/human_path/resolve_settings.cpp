/*
 * Fills the settings from an item type or from a single fixed root, in both cases dropping
 * whatever they held before.
 */
#include "items/human_path/resolve_settings.h"

namespace Dori::Human {

void ResolveSettings::LoadFromType(const Gxt::ItemType& type) {
  Clear();
  FixedResolveRoots = ReadFixedResolveRoots(type);
  ResolveRoots = ReadResolveRoots(type);
  ResolveShadowLayer = ReadResolveShadowLayer(type);
  // Updates the mode in place, so it relies on Clear having reset it first.
  DisplayNameMode.UpdateFrom(type.GetExtensions());
  HumanPathRefs = ReadHumanPathRefs(type);
}

void ResolveSettings::SetFixedRoot(const Gxt::ItemKey& root, const KeySource& context,
                                   bool displayNames) {
  *this = {.FixedResolveRoots = {root}, .DisplayNameMode = Human::DisplayNameMode(displayNames)};
  DisplayNameMode.UpdateFrom(context);
}

}  // namespace Dori::Human
