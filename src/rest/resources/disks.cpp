#include "rest/resources/disks.h"

#include "async/control/waiting.h"
#include "items/keys/disk_types.h"
#include "items/keys/key_tags.h"
#include "items/keys/well_known.h"
#include "items/tree/translating_item_provider.h"
#include "items/tree/virtual_root.h"
#include "rest/convert/por_converter.h"
#include "runtime/service_holder.h"

namespace ZqmRestApi {
namespace {

using namespace Dori::Gxt;

class DiskConsumer final : public ItemConsumer {
 public:
  explicit DiskConsumer(Json::Value& disks) : disks_(disks) {}

  bool Consume(std::unique_ptr<Item>& item) override {
    if (item->GetKey().GetItemType() == Dori::Gct::VolumesRootItemType()) return false;
    PorJsonMapper mapper{Por::ConstUnit(item->GetAttributes())};
    mapper.Map("DiskNumber", 0);
    mapper.Map({"DeviceModel", "diskModel"}, "");
    mapper.Map({"DiskStrid", "strid"}, "");
    mapper.Map({"VolumeSize", "size"}, 0);
    disks_.append(std::move(mapper).GetResult());
    return false;
  }

 private:
  Json::Value& disks_;
};

void WalkChildren(const ItemProvider& provider, const ItemKey& parent, ItemConsumer& consumer) {
  Async::PerformAndWait([&](Async::ActionHandler& handler) {
    return provider.ReportChildren(parent, nullptr, consumer, handler);
  }).ThrowIfFailure();
}

}  // namespace

ResponsePtr GetDisks(RequestPtr, const Runtime::ServiceHolder& services) {
  const ItemKey root =
      services
          .GetComponent<Dori::Gct::RootKeyProviderComponent>(Runtime::ComponentId::RootKeyProvider)
          ->GetRootKey();
  const TranslatingItemProvider provider(*services.GetPostOffice(), *services.GetUnitFactory());

  SingleItemConsumer firstChild;
  WalkChildren(provider, WithKeyTag(root, kDisksKind), firstChild);

  Json::Value disks(Json::arrayValue);
  if (const std::unique_ptr<Item> disksRoot = firstChild.TakeItem()) {
    DiskConsumer consumer(disks);
    WalkChildren(provider, disksRoot->GetKey(), consumer);
  }
  return Http::MakeJsonResponse(Http::Status::kOk, MakeListDocument(std::move(disks)));
}

}  // namespace ZqmRestApi
