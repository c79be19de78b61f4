// The ids of the item types in the disk part of the tree.
#pragma once

#include <string>

namespace Dori::Gct {

const std::string& DiskItemType();
const std::string& VolumesRootItemType();
const std::string& VolumeItemType();

}  // namespace Dori::Gct
