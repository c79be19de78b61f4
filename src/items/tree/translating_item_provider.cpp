#include "items/tree/translating_item_provider.h"

#include <functional>

#include "async/control/job_control.h"
#include "common/diagnostics/log_level.h"
#include "common/diagnostics/trace.h"
#include "dml/readers/report_readers.h"
#include "dml/view/options.h"
#include "items/keys/patterns.h"
#include "items/model/convert.h"
#include "por/ops/copy.h"
#include "por/ops/properties.h"

namespace Dori::Gxt {
namespace {

using Async::ActionHandler;
using Common::LineTag;
using Por::Construction::UnitFactory;
using Por::Construction::UnitPtr;
using Por::View::Unit;
using JobPtr = std::shared_ptr<Async::Job>;

// One bad row must not cost the caller the others.
void TraceFailureOf(const auto& delivery) {
  try {
    delivery();
  } catch (const Common::Error& error) {
    Common::Trace(Common::kLogWarning, error);
  }
}

// Translates one row and passes it on. True asks for no further rows.
using RowDelivery = std::function<bool(const Unit& row)>;

enum class StopRequests { Honour, Ignore };

RowDelivery DeliverItems(ItemConsumer& consumer, const UnitFactory& factory, StopRequests stop) {
  return [&consumer, &factory, stop](const Unit& row) {
    std::unique_ptr<Item> item = Unit2Item(row, factory);
    return consumer.Consume(item) && stop == StopRequests::Honour;
  };
}

// Stopping ends the deliveries only: the store's report runs to its end.
class RowReader final : public Dml::WrappedReportReader {
 public:
  explicit RowReader(RowDelivery deliver) : deliver_(std::move(deliver)) {}

  using ReportReader::Read;
  void Read(const Unit& row) override {
    if (!stop_) TraceFailureOf([&] { stop_ = deliver_(row); });
  }

 private:
  const RowDelivery deliver_;
  bool stop_ = false;
};

// One call of the store, whose result it leaves as it is.
class StoreCallJob : public Async::BaseJob {
 public:
  void Cancel() override { control_.Cancel(); }

 protected:
  void Perform(const Async::ActionFunction auto& call, ActionHandler& handler) {
    control_.Perform(call, handler);
  }

 private:
  Async::JobControl control_;
};

class ReportJob final : public StoreCallJob {
 public:
  explicit ReportJob(RowDelivery deliver) : reader_(std::move(deliver)) {}

  void Start(Dml::PostOffice& office, const LineTag& site, const Dml::ViewSpec& view,
             ActionHandler& handler) {
    Perform([&](ActionHandler& h) { return office.Report(site, view, reader_.GetHandle(), h); },
            handler);
  }

 private:
  RowReader reader_;
};

class ReadUpdatesJob final : public StoreCallJob, private Dml::SubscriptionReader {
 public:
  ReadUpdatesJob(Dml::Subscription& subscription, const UnitFactory& factory,
                 ItemUpdateConsumer& consumer)
      : subscription_(subscription), factory_(factory), consumer_(consumer) {}

  void Start(ActionHandler& handler) {
    Perform([this](ActionHandler& h) { return subscription_.ReadNews(*this, h); }, handler);
  }

 private:
  using SubscriptionReader::Changed;
  using SubscriptionReader::Created;
  using SubscriptionReader::Deleted;

  void Created(const Unit& object) override { Relay(object, &ItemUpdateConsumer::ItemCreated); }
  // Every query asks for whole objects in place of differences.
  void Changed(const Unit&, const Unit& object) override {
    Relay(object, &ItemUpdateConsumer::ItemChanged);
  }
  void Deleted(const Unit& key) override {
    TraceFailureOf([&] { consumer_.ItemDeleted({Unit2ItemKey(key), {}}); });
  }

  void Relay(const Unit& object, void (ItemUpdateConsumer::*notify)(std::unique_ptr<Item>&)) {
    TraceFailureOf([&] {
      std::unique_ptr<Item> item = Unit2Item(object, factory_);
      (consumer_.*notify)(item);
    });
  }

  Dml::Subscription& subscription_;
  const UnitFactory& factory_;
  ItemUpdateConsumer& consumer_;
};

class Subscription final : public ItemUpdateSubscription {
 public:
  Subscription(std::unique_ptr<Dml::Subscription> subscription, const UnitFactory& factory)
      : subscription_(std::move(subscription)), factory_(factory) {}

  JobPtr ReadUpdates(ItemUpdateConsumer& consumer, ActionHandler& handler) override {
    return Async::StartJob<ReadUpdatesJob>(handler, *subscription_, factory_, consumer);
  }

 private:
  const std::unique_ptr<Dml::Subscription> subscription_;
  const UnitFactory& factory_;
};

class SubscribeJob final : public StoreCallJob {
 public:
  SubscribeJob(const UnitFactory& factory, ItemConsumer& consumer,
               std::unique_ptr<ItemUpdateSubscription>& slot, ActionHandler& outer)
      : factory_(factory),
        reader_(DeliverItems(consumer, factory, StopRequests::Ignore)),
        slot_(slot),
        outer_(outer) {}

  void Start(Dml::PostOffice& office, const LineTag& site, const Dml::ViewSpec& view) {
    Perform(
        [&](ActionHandler& h) {
          return office.Subscribe(site, view, reader_.GetHandle(), subscription_, h);
        },
        onSubscribed_);
  }

 private:
  void OnSubscribed(const Common::Error& result) {
    if (result.IsSuccess()) {
      slot_ = std::make_unique<Subscription>(std::move(subscription_), factory_);
    }
    outer_.Completed(result);
  }

  const UnitFactory& factory_;
  RowReader reader_;
  std::unique_ptr<Dml::Subscription> subscription_;
  std::unique_ptr<ItemUpdateSubscription>& slot_;
  ActionHandler& outer_;
  Async::MethodHandler<SubscribeJob> onSubscribed_{*this, &SubscribeJob::OnSubscribed};
};

JobPtr Report(Dml::PostOffice& office, const Dml::ViewSpec& view, RowDelivery deliver,
              ActionHandler& handler, const LineTag& site = LineTag::Here()) {
  const auto job = std::make_shared<ReportJob>(std::move(deliver));
  job->Start(office, site, view, handler);
  return job;
}

JobPtr Subscribe(Dml::PostOffice& office, const Dml::ViewSpec& view, const UnitFactory& factory,
                 ItemConsumer& consumer, std::unique_ptr<ItemUpdateSubscription>& slot,
                 ActionHandler& handler, const LineTag& site = LineTag::Here()) {
  const auto job = std::make_shared<SubscribeJob>(factory, consumer, slot, handler);
  job->Start(office, site, view);
  return job;
}

}  // namespace

JobPtr TranslatingItemProvider::ReportProvidedTypes(ItemTypeProcessor& processor,
                                                    ActionHandler& handler) const {
  const auto deliver = [&processor, &factory = factory_](const Unit& row) {
    processor.Process(Unit2Type(row, factory));
    return false;
  };
  return Report(postOffice_, ApplyProviderScope(Query::Patterns::ItemTypes(factory_), nullptr),
                deliver, handler);
}

JobPtr TranslatingItemProvider::ResolveItem(const ItemKey& key, const Context& context,
                                            ItemConsumer& consumer, ActionHandler& handler) const {
  return Report(postOffice_, ApplyProviderScope(Query::Patterns::ItemByKey(key), context),
                DeliverItems(consumer, factory_, StopRequests::Honour), handler);
}

JobPtr TranslatingItemProvider::SubscribeOnItem(const ItemKey& key, const Context& context,
                                                ItemConsumer& consumer,
                                                std::unique_ptr<ItemUpdateSubscription>& slot,
                                                ActionHandler& handler) const {
  return Subscribe(postOffice_, ApplyProviderScope(Query::Patterns::ItemByKey(key), context),
                   factory_, consumer, slot, handler);
}

JobPtr TranslatingItemProvider::FindChild(const ItemKey& key, const Common::String& pathElement,
                                          const Context& context, ItemConsumer& consumer,
                                          ActionHandler& handler) const {
  return Report(postOffice_,
                ApplyProviderScope(Query::Patterns::ChildByPathElement(key, pathElement), context),
                DeliverItems(consumer, factory_, StopRequests::Honour), handler);
}

JobPtr TranslatingItemProvider::ReportChildren(const ItemKey& key, const Context& context,
                                               ItemConsumer& consumer,
                                               ActionHandler& handler) const {
  return Report(postOffice_, ApplyProviderScope(Query::Patterns::Children(key), context),
                DeliverItems(consumer, factory_, StopRequests::Honour), handler);
}

JobPtr TranslatingItemProvider::SubscribeOnChildren(const ItemKey& key, const Context& context,
                                                    ItemConsumer& consumer,
                                                    std::unique_ptr<ItemUpdateSubscription>& slot,
                                                    ActionHandler& handler) const {
  return Subscribe(postOffice_, ApplyProviderScope(Query::Patterns::Children(key), context),
                   factory_, consumer, slot, handler);
}

Dml::ViewSpec TranslatingItemProvider::ApplyProviderScope(const Dml::ViewSpec& base,
                                                          const Context& context) const {
  using Por::Util::AddProperty;
  using Por::Util::CopyCompositeOrCreateEmpty;

  Dml::ViewSpec view(base, context);
  if (scope_.BrowsingSession || scope_.UserProfileId) {
    UnitPtr options = CopyCompositeOrCreateEmpty(context.get(), factory_);
    if (scope_.BrowsingSession) WriteBrowsingSession(*options, *scope_.BrowsingSession, factory_);
    if (scope_.UserProfileId) {
      AddProperty(*options, "__user_profile_id", factory_.CreateGuid(*scope_.UserProfileId),
                  factory_);
    }
    view.options = std::move(options);
  }
  if (scope_.SourceMachine) {
    UnitPtr pattern = CopyCompositeOrCreateEmpty(base.pattern.get(), factory_);
    AddProperty(*pattern, "__source_machine", factory_.CreateGuid(*scope_.SourceMachine), factory_);
    view.pattern = std::move(pattern);
  }
  return Dml::WithFullObjectNotifications(view, factory_);
}

void WriteBrowsingSession(Por::Construction::Unit& context, const Common::Guid& session,
                          const UnitFactory& factory) {
  Por::Util::AddProperty(context, "BrowsingSession", factory.CreateGuid(session), factory);
}

}  // namespace Dori::Gxt
