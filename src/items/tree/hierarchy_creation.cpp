#include "items/tree/hierarchy_creation.h"

#include <map>

#include "async/control/waiting.h"
#include "async/steps/job_composition.h"
#include "dml/readers/report_readers.h"
#include "items/errors.h"
#include "items/messages.h"
#include "items/model/convert.h"
#include "items/model/error_item.h"
#include "items/tree/translating_item_provider.h"
#include "por/ops/copy.h"

namespace Dori::Gxt {
namespace {

using Async::ActionHandler;
using Por::Construction::UnitFactory;
using JobPtr = std::shared_ptr<Async::Job>;
using TypeMap = std::map<std::string, std::shared_ptr<ItemType>>;

class BasicHierarchy final : public Hierarchy {
 public:
  BasicHierarchy(ItemKey rootKey, std::shared_ptr<const ItemProvider> provider, TypeMap types)
      : rootKey_(std::move(rootKey)), provider_(std::move(provider)), types_(std::move(types)) {}

  ItemKey GetRootKey() const override { return rootKey_; }

  std::shared_ptr<ItemType> FindType(const std::string& id) const override {
    const auto found = types_.find(id);
    return found != types_.end() ? found->second : nullptr;
  }

  void ForEachType(ItemTypeConsumer& consumer) const override {
    for (const auto& [id, type] : types_) {
      if (consumer.Consume(type)) return;
    }
  }

  JobPtr ResolveItem(const ItemKey& key, const Context& context, ItemConsumer& consumer,
                     ActionHandler& handler) const override {
    return provider_->ResolveItem(key, context, consumer, handler);
  }

  JobPtr ReportChildren(const ItemKey& key, const Context& context, ItemConsumer& consumer,
                        ActionHandler& handler) const override {
    return provider_->ReportChildren(key, context, consumer, handler);
  }

 private:
  const ItemKey rootKey_;
  const std::shared_ptr<const ItemProvider> provider_;
  const TypeMap types_;
};

// Runs the root query and keeps its last row.
class RootItemBuilder final : private Dml::WrappedReportReader {
 public:
  RootItemBuilder(const Dml::ViewSpec& query, const Common::Guid& session,
                  Dml::PostOffice& postOffice, const UnitFactory& factory)
      : query_(query), postOffice_(postOffice), factory_(factory) {
    auto options = Por::Util::CopyCompositeOrCreateEmpty(query.options.get(), factory);
    WriteBrowsingSession(*options, session, factory);
    query_.options = std::move(options);
  }

  JobPtr Report(ActionHandler& handler) {
    return postOffice_.Report(Common::LineTag::Here(), query_, GetHandle(), handler);
  }

  std::unique_ptr<Item> GetRoot() const {
    if (row_ == nullptr) throw Common::Error(kNoRootItem, NoRootItemKey);
    std::unique_ptr<Item> root = Unit2Item(*row_, factory_);
    ThrowIfErrorItem(Common::LineTag::Here(), *root);
    return root;
  }

 private:
  using ReportReader::Read;
  void Read(const Por::View::Unit& row) override { row_ = Por::Util::CopyUnit(row, factory_); }

  Dml::ViewSpec query_;
  Dml::PostOffice& postOffice_;
  const UnitFactory& factory_;
  Por::Construction::UnitPtr row_;
};

class CreateHierarchyJob final : public Async::JobComposition<CreateHierarchyJob>,
                                 private ItemTypeProcessor {
 public:
  CreateHierarchyJob(const Dml::ViewSpec& rootQuery, const Common::Guid& session,
                     Dml::PostOffice& postOffice, const UnitFactory& factory,
                     std::unique_ptr<Hierarchy>& out)
      : out_(out),
        provider_(std::make_shared<TranslatingItemProvider>(session, postOffice, factory)),
        rootBuilder_(rootQuery, session, postOffice, factory) {}

  void Start(ActionHandler& handler) {
    Initialize(handler);
    PerformStep([this](ActionHandler& h) { return rootBuilder_.Report(h); },
                &CreateHierarchyJob::OnRootReported);
  }

 private:
  Common::Error OnRootReported() {
    try {
      rootKey_ = rootBuilder_.GetRoot()->GetKey();
    } catch (const Common::Error& error) {
      return error;
    }
    PerformStep([this](ActionHandler& h) { return provider_->ReportProvidedTypes(*this, h); },
                &CreateHierarchyJob::OnTypesReported);
    return Common::SuccessError;
  }

  void Process(const std::shared_ptr<ItemType>& type) override { types_[type->GetID()] = type; }

  void OnTypesReported() {
    out_ = std::make_unique<BasicHierarchy>(std::move(rootKey_), provider_, std::move(types_));
    GetStepControl().Succeed();
  }

  std::unique_ptr<Hierarchy>& out_;
  const std::shared_ptr<const ItemProvider> provider_;
  RootItemBuilder rootBuilder_;
  ItemKey rootKey_;
  TypeMap types_;
};

}  // namespace

JobPtr CreateHierarchyAsync(const Dml::ViewSpec& rootQuery, const Common::Guid& browsingSession,
                            Dml::PostOffice& postOffice, const UnitFactory& factory,
                            std::unique_ptr<Hierarchy>& out, ActionHandler& handler) {
  return Async::StartJob<CreateHierarchyJob>(handler, rootQuery, browsingSession, postOffice,
                                             factory, out);
}

Common::Error CreateHierarchy(const Dml::ViewSpec& rootQuery, const Common::Guid& browsingSession,
                              Dml::PostOffice& postOffice, const UnitFactory& factory,
                              std::unique_ptr<Hierarchy>& out) {
  Async::Synchronizer done;
  const JobPtr job =
      CreateHierarchyAsync(rootQuery, browsingSession, postOffice, factory, out, done);
  return done.Wait(job.get());
}

}  // namespace Dori::Gxt
