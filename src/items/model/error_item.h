// An error item stands for something that could not be read: its attribute "ErrorItemInfo" holds
// an error value. All three throw Por::kTypeMismatch for attributes that are no composite.
#pragma once

#include <optional>

#include "common/error/error.h"
#include "items/model/item.h"

namespace Dori::Gxt {

// Empty for an ordinary item. The stored value may be success.
std::optional<Common::Error> GetErrorItemInfo(const Item& item);

// Throws kErrorItem, with the item's error as its cause.
void ThrowIfErrorItem(const Common::LineTag& site, const Item& item);

// The first stored error that is a failure, as it is; else success.
Common::Error FindErrorItemInfo(const std::vector<std::shared_ptr<Item>>& items);

}  // namespace Dori::Gxt
