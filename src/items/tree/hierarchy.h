#pragma once

#include "items/tree/item_provider.h"

namespace Dori::Gxt {

class ItemTypeConsumer : Common::NonCopyable {
 public:
  virtual ~ItemTypeConsumer() = default;
  // True stops the enumeration.
  virtual bool Consume(const std::shared_ptr<ItemType>& type) = 0;
};

// The item tree as its users see it: a root, the item types and the items. Thread-safe.
class Hierarchy : Common::NonCopyable {
 public:
  virtual ~Hierarchy() = default;

  virtual ItemKey GetRootKey() const = 0;
  // Null for an unknown id.
  virtual std::shared_ptr<ItemType> FindType(const std::string& id) const = 0;
  // In ascending order of the ids.
  virtual void ForEachType(ItemTypeConsumer& consumer) const = 0;

  // As in ItemProvider.
  virtual std::shared_ptr<Async::Job> ResolveItem(const ItemKey& key, const Context& context,
                                                  ItemConsumer& consumer,
                                                  Async::ActionHandler& handler) const = 0;
  virtual std::shared_ptr<Async::Job> ReportChildren(const ItemKey& key, const Context& context,
                                                     ItemConsumer& consumer,
                                                     Async::ActionHandler& handler) const = 0;
};

}  // namespace Dori::Gxt
