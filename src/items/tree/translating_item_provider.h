#pragma once

#include <optional>

#include "dml/store/object_store.h"
#include "items/tree/item_provider.h"
#include "por/model/factory.h"

namespace Dori::Gxt {

// What a provider adds to each of its queries.
struct ProviderScope {
  std::optional<Common::Guid> BrowsingSession = {};  // The option "BrowsingSession".
  std::optional<Common::Guid> SourceMachine = {};    // The pattern's "__source_machine".
  std::optional<Common::Guid> UserProfileId = {};    // The option "__user_profile_id".
};

// Answers each request with one query of the object store. A row that cannot be converted, and a
// Common::Error thrown by a consumer, are traced and skipped. For a context that is no composite an
// operation throws Por::kTypeMismatch and starts nothing.
//
// Thread-safe. It may be destroyed while its jobs run; the post office and the factory must outlive
// those and the subscriptions.
class TranslatingItemProvider final : public ItemProvider {
 public:
  TranslatingItemProvider(Dml::PostOffice& postOffice,
                          const Por::Construction::UnitFactory& factory, ProviderScope scope = {})
      : postOffice_(postOffice), factory_(factory), scope_(scope) {}
  TranslatingItemProvider(const Common::Guid& browsingSession, Dml::PostOffice& postOffice,
                          const Por::Construction::UnitFactory& factory)
      : TranslatingItemProvider(postOffice, factory, {.BrowsingSession = browsingSession}) {}

  std::shared_ptr<Async::Job> ReportProvidedTypes(ItemTypeProcessor& processor,
                                                  Async::ActionHandler& handler) const override;
  std::shared_ptr<Async::Job> ResolveItem(const ItemKey& key, const Context& context,
                                          ItemConsumer& consumer,
                                          Async::ActionHandler& handler) const override;
  std::shared_ptr<Async::Job> SubscribeOnItem(const ItemKey& key, const Context& context,
                                              ItemConsumer& consumer,
                                              std::unique_ptr<ItemUpdateSubscription>& slot,
                                              Async::ActionHandler& handler) const override;
  std::shared_ptr<Async::Job> FindChild(const ItemKey& key, const Common::String& pathElement,
                                        const Context& context, ItemConsumer& consumer,
                                        Async::ActionHandler& handler) const override;
  std::shared_ptr<Async::Job> ReportChildren(const ItemKey& key, const Context& context,
                                             ItemConsumer& consumer,
                                             Async::ActionHandler& handler) const override;
  std::shared_ptr<Async::Job> SubscribeOnChildren(const ItemKey& key, const Context& context,
                                                  ItemConsumer& consumer,
                                                  std::unique_ptr<ItemUpdateSubscription>& slot,
                                                  Async::ActionHandler& handler) const override;

 private:
  Dml::ViewSpec ApplyProviderScope(const Dml::ViewSpec& base, const Context& context) const;

  Dml::PostOffice& postOffice_;
  const Por::Construction::UnitFactory& factory_;
  const ProviderScope scope_;
};

// Sets the option "BrowsingSession". Throws Por::kTypeMismatch for a context that is no composite.
void WriteBrowsingSession(Por::Construction::Unit& context, const Common::Guid& session,
                          const Por::Construction::UnitFactory& factory);

}  // namespace Dori::Gxt
