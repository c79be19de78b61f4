#pragma once

#include <functional>

#include "items/tree/enumerate_routes.h"

namespace Dori::Gxt {

struct LookupRequest {
  ItemKey key;
  Common::String reason;  // Quoted by the lookup's errors.
};

// Looks up an item that has to be there, and hands it to `onFound` on the completing thread. A
// Common::Error thrown by that is the job's result. The collection must outlive the job.
//
// Fails with kRouteFailed over the lookup's error, over kItemNotFound or over kErrorItem, and with
// Por::kTypeMismatch for attributes that are no composite.
std::shared_ptr<Async::Job> LookupItem(const ItemCollection& collection, LookupRequest request,
                                       const Context& context,
                                       std::function<void(std::unique_ptr<Item>)> onFound,
                                       Async::ActionHandler& handler);

}  // namespace Dori::Gxt
