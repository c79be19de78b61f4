#include "items/human_path/describe_item.h"

#include <algorithm>

#include "async/steps/method_composition.h"
#include "items/human_path/enumerate_paths.h"
#include "items/human_path/key_readers.h"
#include "items/human_path/responsibility.h"
#include "items/human_path/route_kinds.h"
#include "items/model/priority.h"

namespace Dori::Human {
namespace {

// Holds the paths of one responsibility back until all are known and can be ranked.
class DescriptionOutbox final : public PathProcessor {
 public:
  bool Process(const Common::String& path, std::int32_t priority) override {
    candidates_.emplace_back(path, priority);
    return false;
  }

  // Empties the outbox. True when the consumer has accepted a path.
  bool Flush(const Common::String& protocol, DescriptionConsumer& consumer) {
    std::vector<Gxt::PrioritizedText> ranked = std::exchange(candidates_, {});
    std::ranges::stable_sort(ranked, Gxt::ByPriorityDescending);
    return std::ranges::any_of(ranked, [&](const Gxt::PrioritizedText& candidate) {
      return consumer.Consume({protocol, candidate.first});
    });
  }

 private:
  std::vector<Gxt::PrioritizedText> candidates_;
};

class DescribeItemJob final : public Async::BaseMethodComposition<DescribeItemJob> {
 public:
  DescribeItemJob(const Gxt::Hierarchy& hierarchy, Gxt::ItemKey key, Gxt::Context context,
                  DescriptionConsumer& consumer)
      : BaseMethodComposition(&DescribeItemJob::AnalyzeResponsibilities),
        key_(std::move(key)),
        context_(std::move(context)),
        consumer_(consumer),
        hierarchy_(hierarchy),
        collection_(hierarchy) {}

 private:
  Step AnalyzeResponsibilities() {
    responsibilities_ = GetResponsibilities(key_, hierarchy_);
    AddRootResponsibility();
    return SearchCurrent();
  }

  void AddRootResponsibility() {
    const std::optional<Gxt::ItemKey> fixedRoot = ReadFixedHumanRoot(context_);
    Responsibility root{.routeType = RouteKind::kRoot};
    root.settings.SetFixedRoot(fixedRoot ? *fixedRoot : hierarchy_.GetRootKey(), context_,
                               /*displayNames=*/!fixedRoot);
    responsibilities_.push_back(std::move(root));
  }

  static Step SearchCurrent() {
    return {.action = &DescribeItemJob::EnumerateCandidates,
            .next = &DescribeItemJob::OfferCandidates};
  }

  std::shared_ptr<Async::Job> EnumerateCandidates(Async::ActionHandler& handler) {
    return EnumeratePaths(key_, context_, outbox_, responsibilities_[current_].settings,
                          collection_, handler);
  }

  Step OfferCandidates() {
    const Responsibility& searched = responsibilities_[current_++];
    const bool accepted = outbox_.Flush(searched.delegate.value_or(searched.routeType), consumer_);
    return accepted || current_ == responsibilities_.size() ? Step{} : SearchCurrent();
  }

  const Gxt::ItemKey key_;
  const Gxt::Context context_;
  DescriptionConsumer& consumer_;
  const Gxt::Hierarchy& hierarchy_;
  const Gxt::HierarchyToItemCollection collection_;
  std::vector<Responsibility> responsibilities_;
  std::size_t current_ = 0;
  DescriptionOutbox outbox_;
};

}  // namespace

std::shared_ptr<Async::Job> DescribeItem(const Gxt::Hierarchy& hierarchy, const Gxt::ItemKey& key,
                                         const Gxt::Context& context, DescriptionConsumer& consumer,
                                         Async::ActionHandler& handler) {
  return Async::StartJob<DescribeItemJob>(handler, hierarchy, key, context, consumer);
}

}  // namespace Dori::Human
