#include "items/human_path/enumerate_paths.h"

#include "async/actions/life_cycle.h"
#include "async/steps/method_composition.h"
#include "items/human_path/pwd_selector.h"
#include "items/human_path/read_path_link.h"

namespace Dori::Human {
namespace {

class EnumeratePathsJob final : public Async::BaseMethodComposition<EnumeratePathsJob>,
                                private PathProcessor {
 public:
  EnumeratePathsJob(Gxt::ItemKey key, Gxt::Context context, PathProcessor& receiver,
                    ResolveSettings settings, const Gxt::ItemCollection& collection)
      : BaseMethodComposition(&EnumeratePathsJob::SelectSource),
        key_(std::move(key)),
        context_(std::move(context)),
        receiver_(receiver),
        settings_(std::move(settings)),
        collection_(collection) {}

 private:
  Step SelectSource() {
    if (settings_.HumanPathRefs.empty()) return {.action = &EnumeratePathsJob::EnumerateRoutes};
    return {.action = &EnumeratePathsJob::ReadLinks, .next = &EnumeratePathsJob::OnLinksRead};
  }

  std::shared_ptr<Async::Job> ReadLinks(Async::ActionHandler& handler) {
    return ReadPathLinks(key_, context_, settings_.HumanPathRefs, *this, collection_, handler);
  }

  bool Process(const Common::String& path, std::int32_t priority) override {
    pathProduced_ = true;
    return receiver_.Process(path, priority);
  }

  Step OnLinksRead() {
    return pathProduced_ ? Step{} : Step{.action = &EnumeratePathsJob::EnumerateRoutes};
  }

  std::shared_ptr<Async::Job> EnumerateRoutes(Async::ActionHandler& handler) {
    const std::shared_ptr selector = CreatePwdSelector(settings_, receiver_);
    return Async::AttachLifeCycleData(
        Gxt::EnumerateRoutes(collection_, key_, context_, *selector, handler), selector);
  }

  const Gxt::ItemKey key_;
  const Gxt::Context context_;
  PathProcessor& receiver_;
  const ResolveSettings settings_;
  const Gxt::ItemCollection& collection_;
  bool pathProduced_ = false;
};

}  // namespace

std::shared_ptr<Async::Job> EnumeratePaths(const Gxt::ItemKey& key, const Gxt::Context& context,
                                           PathProcessor& receiver, const ResolveSettings& settings,
                                           const Gxt::ItemCollection& collection,
                                           Async::ActionHandler& handler) {
  return Async::StartJob<EnumeratePathsJob>(handler, key, context, receiver, settings, collection);
}

}  // namespace Dori::Human
