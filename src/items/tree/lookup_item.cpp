#include "items/tree/lookup_item.h"

#include "async/steps/one_step_job.h"
#include "common/text/format_message.h"
#include "items/errors.h"
#include "items/keys/key_text.h"
#include "items/messages.h"
#include "items/model/error_item.h"

namespace Dori::Gxt {
namespace {

using Async::ActionHandler;
using Common::Error;
using Common::FormatMessage;
using OnFound = std::function<void(std::unique_ptr<Item>)>;

class LookupItemJob final : public Async::OneStepJob {
 public:
  LookupItemJob(LookupRequest request, OnFound onFound)
      : request_(std::move(request)), onFound_(std::move(onFound)) {}

  void Run(const ItemCollection& collection, const Context& context, ActionHandler& outer) {
    Start(
        [&](ActionHandler& h) { return collection.ResolveItem(request_.key, context, found_, h); },
        outer);
  }

 private:
  Error StepCompleted(const Error& result) override {
    if (result.IsFailure()) return MakeLookupError(result);
    std::unique_ptr<Item> item = found_.TakeItem();
    if (item == nullptr) {
      const Common::String type = Common::ToUtf16String(request_.key.GetItemType());
      return MakeLookupError(Error(kItemNotFound,
                                   FormatMessage(ItemNotFoundKey, FormatItemKey(request_.key)),
                                   {{"itemType", type}}));
    }
    if (const auto info = GetErrorItemInfo(*item)) {
      return MakeLookupError(Error(kErrorItem, ErrorItemKey).WithReason(*info));
    }
    onFound_(std::move(item));
    return Common::SuccessError;
  }

  Error MakeLookupError(const Error& cause, Common::LineTag where = Common::LineTag::Here()) const {
    const auto text = FormatMessage(LookupFailedKey, FormatItemKey(request_.key), request_.reason);
    return Error(kRouteFailed, text, where).WithReason(cause);
  }

  const LookupRequest request_;
  const OnFound onFound_;
  SingleItemConsumer found_;
};

}  // namespace

std::shared_ptr<Async::Job> LookupItem(const ItemCollection& collection, LookupRequest request,
                                       const Context& context, OnFound onFound,
                                       ActionHandler& handler) {
  const auto job = std::make_shared<LookupItemJob>(std::move(request), std::move(onFound));
  job->Run(collection, context, handler);
  return job;
}

}  // namespace Dori::Gxt
