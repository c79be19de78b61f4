#pragma once

#include "file/dir.h"
#include "registry/items/item.h"

namespace Common::Registry {

// Makes the items of storage directories, whose paths are taken from `base` and created on demand.
// Every entry of such a directory is a key; one without prefix and suffix has its full name.
std::unique_ptr<ItemFab> MakeCommonDirItemFab(std::unique_ptr<File::rio_dir> base);

}  // namespace Common::Registry
