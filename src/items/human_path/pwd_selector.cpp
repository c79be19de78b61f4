/*
 * Turns the routes of an item into paths and offers them to a receiver. For each route and each
 * configured root, the selector makes a filter and sends it along the route from the item upwards.
 * The filter gathers items and their route types until it meets its root, and only then does the
 * descriptor write the gathered items as text. The receiver's true ends the search over the
 * remaining roots and becomes the selector's own answer.
 */
#include "items/human_path/pwd_selector.h"

#include <algorithm>
#include <deque>

#include "items/human_path/basic_factory.h"
#include "items/human_path/path_text.h"
#include "items/keys/key_tags.h"

namespace Dori::Human {
namespace {

// Root side first.
using Items = std::deque<std::shared_ptr<Gxt::Item>>;

// The greatest route type or, once there has been a negative one, the least.
class RouteTypeAccumulator {
 public:
  void Add(const Gxt::Item& item) {
    const std::int32_t type = ReadHumanRouteType(item);
    // The start value 0 is the floor for routes without a negative type. The types 2, 5, 3 give 5;
    // 2, -1, 7 give -1, because after the first negative one only smaller values are taken.
    value_ = IsRejected() || type < 0 ? std::min(value_, type) : std::max(value_, type);
  }

  bool IsRejected() const { return value_ < 0; }
  std::int32_t GetValue() const { return value_; }

 private:
  std::int32_t value_ = 0;
};

class ShadowAwarePathDescriptor {
 public:
  explicit ShadowAwarePathDescriptor(const ResolveSettings& settings)
      : format_(BasicFactory().CreateItemFormat(settings.DisplayNameMode)),
        shadowTypes_(settings.ResolveShadowLayer) {}

  Common::String Describe(const Items& items) const {
    PathElements elements;
    for (const auto& item : items) {
      const bool isShadow = std::ranges::count(shadowTypes_, item->GetKey().GetItemType()) != 0;
      // The last element is the described item itself, which stays even if its type is a shadow
      // type. It is recognised by address, so the loop has to use references; copies would never
      // match.
      if (!isShadow || &item == &items.back()) elements.push_back(format_->Format(*item));
    }
    return JoinPathElements(elements);
  }

 private:
  const std::unique_ptr<ItemFormat> format_;
  const std::vector<std::string> shadowTypes_;
};

// Gathers the items of one route, from the item up to one resolve root.
class RouteFilter : public Gxt::RouteElementProcessor {
 public:
  bool Process(const std::shared_ptr<Gxt::Item>& item) final {
    routeType_.Add(*item);
    // Ends the walk with matched_ still false, so Report offers nothing. The type is added before
    // the root test, so a negative type on the root itself rejects the route too.
    if (routeType_.IsRejected()) return true;

    const Gxt::ItemKey key = item->GetKey();
    const bool isFixedRoot = MatchKey(key);
    // A fixed root is left out of the path, while a root found by type becomes its first element.
    // On the route server, share, file, the key of share leaves only file, but the type of share
    // leaves share, file. If the item itself is the fixed root, no elements remain.
    if (!isFixedRoot) items_.push_front(item);
    matched_ = isFixedRoot || MatchType(key.GetItemType());
    return matched_;
  }

  // The receiver's answer; false when the walk has not reached the root.
  bool Report(const ShadowAwarePathDescriptor& descriptor, PathProcessor& receiver) const {
    return matched_ && receiver.Process(descriptor.Describe(items_), routeType_.GetValue());
  }

 private:
  virtual bool MatchKey(const Gxt::ItemKey&) const { return false; }
  virtual bool MatchType(const std::string&) const { return false; }

  bool matched_ = false;
  Items items_;
  RouteTypeAccumulator routeType_;
};

// The kind tag is ignored: it only tells through which view of the tree an item was reached.
class KeyBasedRouteFilter final : public RouteFilter {
 public:
  explicit KeyBasedRouteFilter(const Gxt::ItemKey& key) : key_(Gxt::WithoutKeyTag(key)) {}

 private:
  // Other tags still count: keys that differ in one of them do not match.
  bool MatchKey(const Gxt::ItemKey& key) const override { return Gxt::WithoutKeyTag(key) == key_; }

  const Gxt::ItemKey key_;
};

class TypifiedRouteFilter final : public RouteFilter {
 public:
  explicit TypifiedRouteFilter(std::string typeId) : typeId_(std::move(typeId)) {}

 private:
  bool MatchType(const std::string& typeId) const override { return typeId == typeId_; }

  const std::string typeId_;
};

class PwdSelector final : public Gxt::ItemRouteProcessor {
 public:
  PwdSelector(const ResolveSettings& settings, PathProcessor& receiver)
      : resolveRoots_(settings.ResolveRoots),
        fixedRoots_(settings.FixedResolveRoots),
        descriptor_(settings),
        receiver_(receiver) {}

  bool Process(const Gxt::ItemRoute& route) override {
    return OfferPaths<TypifiedRouteFilter>(route, resolveRoots_) ||
           OfferPaths<KeyBasedRouteFilter>(route, fixedRoots_);
  }

 private:
  template <typename Filter, typename Root>
  bool OfferPaths(const Gxt::ItemRoute& route, const std::vector<Root>& roots) {
    return std::ranges::any_of(roots, [&](const Root& root) {
      // A filter keeps its items and its match, so each root needs a new one and a new walk.
      Filter filter(root);
      route.ForEachFromItem(filter);
      return filter.Report(descriptor_, receiver_);
    });
  }

  const std::vector<std::string> resolveRoots_;
  const std::vector<Gxt::ItemKey> fixedRoots_;
  const ShadowAwarePathDescriptor descriptor_;
  PathProcessor& receiver_;
};

}  // namespace

std::unique_ptr<Gxt::ItemRouteProcessor> CreatePwdSelector(const ResolveSettings& settings,
                                                           PathProcessor& receiver) {
  return std::make_unique<PwdSelector>(settings, receiver);
}

}  // namespace Dori::Human
