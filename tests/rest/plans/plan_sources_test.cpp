#include "rest/plans/plan_sources.h"

#include <gtest/gtest.h>

#include "host/components/selection_facade.h"
#include "items/keys/disk_types.h"
#include "items/keys/key_tags.h"
#include "items/keys/well_known.h"
#include "items/tree/virtual_root.h"
#include "tests/support/items/rows.h"
#include "tests/support/rest/call.h"
#include "tests/support/store/test_store.h"

namespace ZqmRestApi {
namespace {

using namespace Dori::Gct;
using namespace Testing;
using Dori::Gxt::ItemKey;

class PlanSources : public testing::Test {
 protected:
  PlanSources() {
    host.components.Add<Runtime::Facade>(Runtime::ComponentId::Facade, facade);
    for (const Tree& row : {
             ItemRow(root),
             ItemRow(disk, {root}),
             ItemRow({u"one", VolumeItemType()}, {disk}),
             ItemRow({u"free", "free space"}, {disk}),
             ItemRow({u"two", VolumeItemType()}, {disk}),
             ItemRow(folder, {root}),
         }) {
      host.store.Put(*row);
    }
  }

  static Tree Source(const ItemKey& key) { return Composite({{"Key", KeyUnit(key)}}); }

  Answer Resolve(std::initializer_list<Tree> sources, const Tree& options = Composite()) {
    const Common::Guid id = Common::GenerateGuid();
    host.store.Put(*Composite({{"ID", Tree(id).With("PrimaryKey")},
                               {"Options", options},
                               {"Target", Composite({{"Inclusions", Array(sources)}})}})
                        .With("Is", u"Dori::Dto::ProtectionPlan"));
    Input input;
    input.id = Common::GuidToString(id);
    return Call(GetBackupPlanSources, host.components, input);
  }

  const ItemKey root = MakeVirtualRootKey();
  const ItemKey disk{u"disk", DiskItemType()};
  const ItemKey folder{u"földer", "folder"};
  TestStore host;
  Host::SelectionFacade facade{host.store};
};

TEST_F(PlanSources, ADiskStandsForItsVolumesAndWhatHasNoPathIsLeftOut) {
  const Tree byPathElements = Composite({{"HumanMatchByDisplayName", false}});
  const Tree exclusions = Composite({{"Exclusions", Composite({{"ExcludeHidden", true}})}});
  const Answer answer = Resolve({Source({u"missing", "folder"}),
                                 Composite({{"Key", KeyUnit(disk)}, {"Options", byPathElements}}),
                                 Source(WithKeyTag(folder, Dori::Gxt::kFilesKind))},
                                Composite({{"BackupOptions", exclusions}}));
  EXPECT_EQ(answer.json, ParseJson(R"({"sources": ["disk/one", "disk/two", "földer!"],
                                       "exclusions": {"excludeHidden": true}})"));
  EXPECT_EQ(Resolve({}).json, ParseJson(R"({"sources": null, "exclusions": null})"));
}

// A POSIX cause would make it the caller's fault.
TEST_F(PlanSources, OnlyAFailureAmongTheVolumesDecidesItsOwnStatus) {
  const Tree broken = Composite({{"ErrorItemInfo", Common::MakePosixError(EIO)}});
  host.store.Put(*ItemRow({u"broken", VolumeItemType()}, {disk}, broken));
  const Answer ofVolume = Resolve({Source(folder), Source(disk)});
  EXPECT_EQ(ofVolume.status, 400);

  host.store.Put(*ItemRow(root, {}, broken));
  const Answer ofRoot = Resolve({Source(folder)});
  EXPECT_EQ(ofRoot.status, 500);
  EXPECT_TRUE(ofRoot.Codes().ends_with("0x014b002c+0x0000fff1")) << ofRoot.Codes();

  const Answer ofFacade = Resolve({Composite({{"Key", Composite()}})});
  EXPECT_EQ(ofFacade.status, 500);
  EXPECT_EQ(ofFacade.Codes(), "0x00fa000d");
}

}  // namespace
}  // namespace ZqmRestApi
