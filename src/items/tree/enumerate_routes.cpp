#include "items/tree/enumerate_routes.h"

#include <map>

#include "async/steps/job_composition.h"
#include "async/sync/lazy_barrier.h"
#include "common/text/format_message.h"
#include "common/thread/lock.h"
#include "items/errors.h"
#include "items/keys/key_text.h"
#include "items/messages.h"
#include "items/tree/lookup_item.h"

namespace Dori::Gxt {
namespace {

using Async::ActionHandler;
using Common::Error;
using Common::FormatMessage;
using JobPtr = std::shared_ptr<Async::Job>;

struct ResolvedItem {
  std::shared_ptr<Item> item;
  std::vector<ItemKey> parents;
  bool onCurrentRoute = false;
};

// By the key that was asked for, which need not be the item's own.
using ResolvedItems = std::map<ItemKey, ResolvedItem>;

// Walks depth-first, without recursion, and is itself the route that it stands on.
class RouteIterator final : private ItemRoute {
 public:
  explicit RouteIterator(ResolvedItems& items) : items_(items) {}

  void Enumerate(const ItemKey& start, ItemRouteProcessor& processor) {
    Enter(start);
    while (!levels_.empty()) {
      Level& last = levels_.back();
      if (last.nextParent < last.parents->size()) {
        Enter((*last.parents)[last.nextParent++]);
        continue;
      }
      if (last.parents->empty() && processor.Process(*this)) return;
      last.resolved->onCurrentRoute = false;
      levels_.pop_back();
    }
  }

 private:
  struct Level {
    ResolvedItem* resolved;
    const std::vector<ItemKey>* parents;
    std::size_t nextParent = 0;
  };

  void Enter(const ItemKey& key) {
    ResolvedItem& resolved = GetItem(key);
    levels_.push_back({&resolved, &GetParents(resolved)});
    resolved.onCurrentRoute = true;
  }

  ResolvedItem& GetItem(const ItemKey& key) const {
    const auto found = items_.find(key);
    if (found == items_.end()) throw Error(kRouteFailed, InconsistentTreeKey);
    return found->second;
  }

  // Above an item that is its own ancestor the route would never end.
  static const std::vector<ItemKey>& GetParents(const ResolvedItem& resolved) {
    if (resolved.onCurrentRoute) throw Error(kRouteFailed, InconsistentTreeKey);
    return resolved.parents;
  }

  bool ForEachFromRoot(RouteElementProcessor& processor) const override {
    return Visit(levels_.rbegin(), levels_.rend(), processor);
  }

  bool ForEachFromItem(RouteElementProcessor& processor) const override {
    return Visit(levels_.begin(), levels_.end(), processor);
  }

  template <typename Iterator>
  static bool Visit(Iterator level, Iterator end, RouteElementProcessor& processor) {
    for (; level != end; ++level) {
      if (processor.Process(level->resolved->item)) return true;
    }
    return false;
  }

  ResolvedItems& items_;
  std::vector<Level> levels_;  // The start item first.
};

class EnumerateRoutesJob final : public Async::JobComposition<EnumerateRoutesJob> {
 public:
  EnumerateRoutesJob(const ItemCollection& collection, ItemKey key, Context context,
                     ItemRouteProcessor& processor)
      : collection_(collection),
        key_(std::move(key)),
        context_(std::move(context)),
        processor_(processor),
        nextRequests_{{key_, FormatMessage(RoutesRequestedKey, FormatItemKey(key_))}} {}

  void Start(ActionHandler& handler) {
    Initialize(handler);
    StartPass();
  }

 private:
  void StartPass() {
    PerformStep(&EnumerateRoutesJob::LookupPass, &EnumerateRoutesJob::PassCompleted);
  }

  JobPtr LookupPass(ActionHandler& handler) {
    std::vector<LookupRequest> requests;
    {
      const Common::ScopedLock lock(mutex_);
      requests = std::exchange(nextRequests_, {});
    }
    Async::LazyBarrier barrier;
    for (LookupRequest& request : requests) {
      // A failure arrives as the barrier's result.
      barrier.Wrap([&](ActionHandler& h) { return Lookup(std::move(request), h); });
    }
    return barrier.Release(handler);
  }

  JobPtr Lookup(LookupRequest request, ActionHandler& handler) {
    auto onFound = [this, key = request.key](std::unique_ptr<Item> item) {
      Record(key, std::move(item));
    };
    return LookupItem(collection_, std::move(request), context_, std::move(onFound), handler);
  }

  void Record(const ItemKey& requested, std::unique_ptr<Item> item) {
    const Common::ScopedLock lock(mutex_);
    const auto [entry, isNew] = items_.try_emplace(requested);
    if (!isNew) return;
    ResolvedItem& resolved = entry->second;
    resolved.parents = item->GetParents();
    resolved.item = std::move(item);
    for (const ItemKey& parent : resolved.parents) {
      if (items_.contains(parent)) continue;
      nextRequests_.push_back({parent, FormatMessage(ParentRequestedKey, FormatItemKey(requested),
                                                     FormatItemKey(parent))});
    }
  }

  // Every lookup of the pass has completed, so no other thread touches the fields, and the
  // processor is not called under the lock.
  Error PassCompleted() ZQM_NO_THREAD_SAFETY_ANALYSIS {
    if (!nextRequests_.empty()) {
      StartPass();
      return Common::SuccessError;
    }
    try {
      RouteIterator(items_).Enumerate(key_, processor_);
    } catch (const Error& error) {
      return error;
    }
    return Common::SuccessError;
  }

  const ItemCollection& collection_;
  const ItemKey key_;
  const Context context_;
  ItemRouteProcessor& processor_;

  Common::PlainMutex mutex_;  // Guards the two below while the lookups of a pass run.
  ResolvedItems items_ ZQM_GUARDED_BY(mutex_);
  std::vector<LookupRequest> nextRequests_ ZQM_GUARDED_BY(mutex_);
};

}  // namespace

JobPtr EnumerateRoutes(const ItemCollection& collection, const ItemKey& key, const Context& context,
                       ItemRouteProcessor& processor, ActionHandler& handler) {
  return Async::StartJob<EnumerateRoutesJob>(handler, collection, key, context, processor);
}

}  // namespace Dori::Gxt
