// A route is one way from an item, through one parent at each step, up to an item without parents.
#pragma once

#include "items/tree/hierarchy.h"

namespace Dori::Gxt {

class ItemCollection : Common::NonCopyable {
 public:
  virtual ~ItemCollection() = default;
  // As in ItemProvider.
  virtual std::shared_ptr<Async::Job> ResolveItem(const ItemKey& key, const Context& context,
                                                  ItemConsumer& consumer,
                                                  Async::ActionHandler& handler) const = 0;
};

// The hierarchy must outlive it.
class HierarchyToItemCollection final : public ItemCollection {
 public:
  explicit HierarchyToItemCollection(const Hierarchy& hierarchy) : hierarchy_(hierarchy) {}

  std::shared_ptr<Async::Job> ResolveItem(const ItemKey& key, const Context& context,
                                          ItemConsumer& consumer,
                                          Async::ActionHandler& handler) const override {
    return hierarchy_.ResolveItem(key, context, consumer, handler);
  }

 private:
  const Hierarchy& hierarchy_;
};

class RouteElementProcessor : Common::NonCopyable {
 public:
  virtual ~RouteElementProcessor() = default;
  // True stops the visit.
  virtual bool Process(const std::shared_ptr<Item>& item) = 0;
};

// Both visits include both ends, and are true when the processor stopped them.
class ItemRoute : Common::NonCopyable {
 public:
  virtual ~ItemRoute() = default;
  virtual bool ForEachFromRoot(RouteElementProcessor& processor) const = 0;
  virtual bool ForEachFromItem(RouteElementProcessor& processor) const = 0;
};

class ItemRouteProcessor : Common::NonCopyable {
 public:
  virtual ~ItemRouteProcessor() = default;
  // The route is valid only during the call. True stops the enumeration.
  virtual bool Process(const ItemRoute& route) = 0;
};

// Looks up the item and all its ancestors, a generation at a time, and then hands over the routes
// on one thread. They come in the order of the parent lists; the step nearest the root changes
// fastest. The collection and the processor must outlive the job.
//
// A lookup that fails, finds nothing or finds an error item ends the job before the first route,
// with kRouteFailed in the chain. An item that is its own ancestor ends it with kRouteFailed when
// a route reaches it again. A Common::Error thrown by the processor is the job's result.
std::shared_ptr<Async::Job> EnumerateRoutes(const ItemCollection& collection, const ItemKey& key,
                                            const Context& context, ItemRouteProcessor& processor,
                                            Async::ActionHandler& handler);

}  // namespace Dori::Gxt
