// The source of items and item types.
//
// Every operation returns its running job and completes the handler exactly once, after the last
// delivery, on any thread and possibly inside the call. Consumers are called one call at a time, on
// any thread. They, the handler and the slots must outlive the job; the other arguments need not.
#pragma once

#include "async/core/action.h"
#include "items/model/item.h"
#include "items/model/item_type.h"

namespace Dori::Gxt {

// The caller's options for the object store: a composite, or null. Never written to.
using Context = std::shared_ptr<const Por::View::Unit>;

class ItemConsumer : Common::NonCopyable {
 public:
  virtual ~ItemConsumer() = default;
  // May take the item. True asks for no further ones.
  virtual bool Consume(std::unique_ptr<Item>& item) = 0;
};

// Appends every item to the caller's list.
class ItemCollector final : public ItemConsumer {
 public:
  explicit ItemCollector(std::vector<std::shared_ptr<Item>>& items) : items_(items) {}

  bool Consume(std::unique_ptr<Item>& item) override {
    items_.push_back(std::move(item));
    return false;
  }

 private:
  std::vector<std::shared_ptr<Item>>& items_;
};

// Takes one item and asks for no more.
class SingleItemConsumer final : public ItemConsumer {
 public:
  bool Consume(std::unique_ptr<Item>& item) override {
    item_ = std::move(item);
    return true;
  }

  // Null when none was offered.
  std::unique_ptr<Item> TakeItem() { return std::move(item_); }

 private:
  std::unique_ptr<Item> item_;
};

class ItemTypeProcessor : Common::NonCopyable {
 public:
  virtual ~ItemTypeProcessor() = default;
  virtual void Process(const std::shared_ptr<ItemType>& type) = 0;
};

struct ItemRemoval {
  ItemKey key;
  Common::String text;  // The translating provider leaves it empty.
};

// May take the items that it is offered.
class ItemUpdateConsumer {
 public:
  virtual ~ItemUpdateConsumer() = default;
  // The item has come to match the subscription.
  virtual void ItemCreated(std::unique_ptr<Item>& item) = 0;
  // The item's whole new state.
  virtual void ItemChanged(std::unique_ptr<Item>& item) = 0;
  // The item is gone or no longer matches.
  virtual void ItemDeleted(const ItemRemoval& removal) = 0;
};

// Destroying it ends the subscription. It must outlive its reads, which run one after another.
class ItemUpdateSubscription : Common::NonCopyable {
 public:
  virtual ~ItemUpdateSubscription() = default;
  // Delivers the pending updates. The store may wait for one when there is none.
  virtual std::shared_ptr<Async::Job> ReadUpdates(ItemUpdateConsumer& consumer,
                                                  Async::ActionHandler& handler) = 0;
};

// Finding nothing is success. The Subscribe operations deliver all current items, whatever the
// consumer answers, and replace the slot's content on success only.
class ItemProvider : Common::NonCopyable {
 public:
  virtual ~ItemProvider() = default;

  virtual std::shared_ptr<Async::Job> ReportProvidedTypes(ItemTypeProcessor& processor,
                                                          Async::ActionHandler& handler) const = 0;
  virtual std::shared_ptr<Async::Job> ResolveItem(const ItemKey& key, const Context& context,
                                                  ItemConsumer& consumer,
                                                  Async::ActionHandler& handler) const = 0;
  virtual std::shared_ptr<Async::Job> SubscribeOnItem(const ItemKey& key, const Context& context,
                                                      ItemConsumer& consumer,
                                                      std::unique_ptr<ItemUpdateSubscription>& slot,
                                                      Async::ActionHandler& handler) const = 0;
  virtual std::shared_ptr<Async::Job> FindChild(const ItemKey& key,
                                                const Common::String& pathElement,
                                                const Context& context, ItemConsumer& consumer,
                                                Async::ActionHandler& handler) const = 0;
  virtual std::shared_ptr<Async::Job> ReportChildren(const ItemKey& key, const Context& context,
                                                     ItemConsumer& consumer,
                                                     Async::ActionHandler& handler) const = 0;
  virtual std::shared_ptr<Async::Job> SubscribeOnChildren(
      const ItemKey& key, const Context& context, ItemConsumer& consumer,
      std::unique_ptr<ItemUpdateSubscription>& slot, Async::ActionHandler& handler) const = 0;
};

}  // namespace Dori::Gxt
