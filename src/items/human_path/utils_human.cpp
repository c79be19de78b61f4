/*
 * Wraps the asynchronous description of an item in a blocking call that returns an error code and
 * fills a pair.
 */
#include "items/human_path/utils_human.h"

#include <optional>

#include "async/control/waiting.h"
#include "items/human_path/describe_item.h"
#include "items/human_path/errors.h"

namespace Dori::Gct {
namespace {

struct Describer final : Human::DescriptionConsumer {
  bool Consume(const Human::Description& description) override {
    // Copies both texts, so the result does not depend on how long the description lives.
    received.emplace(description.protocol, description.path);
    return true;
  }

  std::optional<ItemDescription> received;
};

}  // namespace

Common::Error Describe(const Gxt::Hierarchy& hierarchy, const Gxt::ItemKey& key,
                       const Gxt::Context& context, const Por::Construction::UnitFactory&,
                       ItemDescription& out) {
  // The job uses this local object by reference, which is sound only because the call below waits
  // for the job.
  Describer describer;
  Common::Error result = Async::PerformAndWait([&](Async::ActionHandler& handler) {
    return Human::DescribeItem(hierarchy, key, context, describer, handler);
  });
  if (result.IsFailure()) return result;
  // A job may succeed without having delivered a description.
  if (!describer.received) return Common::Error(kNoDescription);
  out = std::move(*describer.received);
  return Common::SuccessError;
}

}  // namespace Dori::Gct
