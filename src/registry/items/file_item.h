#pragma once

#include "registry/items/item.h"
#include "registry/storage/key_file.h"

namespace Common::Registry {

// Loads a key file. Destroying the item writes the changes back, unless it was marked deleted, and
// reports a failure as an assertion. It must outlive the items of its elements.
std::unique_ptr<Item> MakeFileItem(std::unique_ptr<FileAccessor> accessor, StringView name,
                                   KeyFile::Origin origin);

}  // namespace Common::Registry
