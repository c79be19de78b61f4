#include "rest/resources/disks.h"

#include <gtest/gtest.h>

#include "host/components/root_key_provider.h"
#include "items/keys/disk_types.h"
#include "items/keys/key_tags.h"
#include "items/keys/well_known.h"
#include "tests/support/items/rows.h"
#include "tests/support/rest/call.h"
#include "tests/support/store/test_store.h"

namespace ZqmRestApi {
namespace {

using namespace Dori::Gct;
using namespace Testing;
using Dori::Gxt::ItemKey;

TEST(Disks, ListsWhatCanBeShownOfTheFirstRootsChildren) {
  TestStore host;
  Host::RootKeyProvider rootKey;
  EXPECT_EQ(Call(GetDisks, host.components).Codes(), "0x00ac0002");
  host.components.Add<RootKeyProviderComponent>(Runtime::ComponentId::RootKeyProvider, rootKey);
  // No disks root under the view: nothing to walk, and no failure.
  const Answer empty = Call(GetDisks, host.components);
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(empty.json, ParseJson(R"({"total": 0, "data": []})"));

  const ItemKey view = WithKeyTag(rootKey.GetRootKey(), Dori::Gxt::kDisksKind);
  const ItemKey first(u"first", "root");
  const ItemKey second(u"second", "root");
  const auto disk = [](const char16_t* id) { return ItemKey(id, DiskItemType()); };
  for (const Tree& row : {
           ItemRow({u"of another view", "root"}, {rootKey.GetRootKey()}),
           ItemRow(first, {view}),
           ItemRow(second, {view}),
           ItemRow(disk(u"elsewhere"), {second}),
           ItemRow(disk(u"partial"), {first}, Composite({{"DiskNumber", -1}, {"DiskStrid", u"é"}})),
           ItemRow(disk(u"unconvertible"), {first}, Composite({{"DeviceModel", Composite()}})),
           ItemRow({u"volumes", VolumesRootItemType()}, {first}),
           ItemRow(disk(u"without attributes"), {first}),
       }) {
    host.store.Put(*row);
  }
  EXPECT_EQ(Call(GetDisks, host.components).json, ParseJson(R"({"total": 2, "data": [
      {"diskNumber": -1, "diskModel": "", "strid": "é", "size": 0},
      {"diskNumber": 0, "diskModel": "", "strid": "", "size": 0}]})"));
}

}  // namespace
}  // namespace ZqmRestApi
