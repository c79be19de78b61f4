#include "rest/mounts/mounted_archives.h"

#include <optional>

#include <gtest/gtest.h>

#include "common/text/utf8.h"
#include "rest/mounts/managers.h"
#include "tests/support/capture.h"
#include "tests/support/rest/call.h"

namespace ZqmRestApi {
namespace {

using Common::Error;
using Common::String;
using Runtime::ComponentId;
using namespace ArchiveManagement;
using namespace DiskManagement;
using namespace MountManagement;

const Error kFailure(Common::ErrorCode(7));

struct Managers final : ArchiveManagerInternal, DiskManager, MountManager {
  Managers() {
    components.Add<ArchiveManagerInternal>(ComponentId::ArchiveManager, *this);
    components.Add<DiskManager>(ComponentId::DiskManager, *this);
    components.Add<MountManager>(ComponentId::MountManager, *this);
  }

  Error GetSlices(const std::vector<String>& uris, const String&, const AccessManagement::Logon&,
                  bool&, std::vector<Slice>& out) override {
    askedUris = uris;
    out = slices;
    return slicesError;
  }
  Error GetComputer(std::shared_ptr<Computer>& out, const ComputerAddress&) override {
    out = std::make_shared<Computer>(computer);
    return {};
  }
  Error Analyze(const Computer&, const AnalysisOptions&, DiskAnalysis& out) override {
    out = analysis;
    return kFailure;
  }
  Error Mount(const MountRequest& request) override {
    mounted = request;
    return mountError;
  }
  Error Unmount(const std::vector<String>& ids) override {
    unmounted = ids;
    return listError;
  }
  Error GetMountPoints(std::vector<MountPointRecord>& out) override {
    out = mountPoints;
    return listError;
  }

  Testing::Answer Post(const std::string& members) {
    return Testing::Call(MountArchive, components,
                         {.body = R"({"archivePath": "/backups/Daily.kzrx", )" + members + "}"});
  }

  Host::ComponentTable components;
  std::vector<Slice> slices = {{u"first"}, {u"second"}};
  Computer computer{std::make_shared<DiskLayout>()};
  DiskAnalysis analysis{{'Z', 'G', 'H'}};
  Error slicesError, mountError, listError = kFailure;
  std::vector<MountPointRecord> mountPoints;
  std::vector<String> unmounted;
  std::vector<String> askedUris;
  std::optional<MountRequest> mounted;
};

TEST(Mounts, TheFirstSliceGetsTheFirstFreeLetter) {
  Managers managers;
  const auto answer = managers.Post(R"("backupId": "DDDDDDDD-0000-4000-8000-000000000004",
      "strid": "1", "username": "user", "password": "one", "archivePassword": "two")");
  EXPECT_EQ(answer.json["mountedLetter"], "G");
  const String none = u"00000000-0000-0000-0000-000000000000/";
  EXPECT_EQ(managers.askedUris,
            std::vector{u"/backups/#ozl:/" + none + none + none +
                        u"DDDDDDDD-0000-4000-8000-000000000004?archive_name%3dDaily"});
  ASSERT_TRUE(managers.mounted);
  EXPECT_EQ(managers.mounted->slice, u"first");
  EXPECT_EQ(managers.mounted->logon, (Common::Credentials{u"user", u"one"}));
  EXPECT_EQ(managers.mounted->archivePassword, u"two");
  EXPECT_EQ(managers.mounted->items.at(0).letter, u"G");
  EXPECT_EQ(managers.mounted->items.at(0).itemId, u"1");
}

TEST(Mounts, OnlyAFalseReadOnlyMakesAMountWritable) {
  for (const std::string value : {"false", "0", "true", "null", "\"false\""}) {
    Managers managers;
    managers.Post("\"readOnly\": " + value);
    EXPECT_EQ(managers.mounted.value().items.at(0).writable, value == "false" || value == "0");
  }
}

TEST(Mounts, AMemberThatIsNoTextReachesNoManager) {
  Managers managers;
  EXPECT_EQ(managers.Post(R"("username": 1)").status, 400);
  EXPECT_TRUE(managers.askedUris.empty());
}

TEST(Mounts, FailuresKeepTheirCauseAndShowNoPassword) {
  const std::pair<void (*)(Managers&), const char*> cases[] = {
      {[](Managers& m) { m.slicesError = kFailure; }, "0x029a0007+0x00000007"},
      {[](Managers& m) { m.slices.clear(); }, "0x029a0007+0x029a0004"},
      {[](Managers& m) { m.computer = {}; }, "0x029a0007+0x029a0005"},
      {[](Managers& m) { m.analysis = {}; }, "0x029a0007+0x029a0006+0x00000007"},
      {[](Managers& m) { m.mountError = kFailure; }, "0x029a0007+0x00000007"},
  };
  for (const auto& [spoil, codes] : cases) {
    Managers managers;
    spoil(managers);
    const Testing::LogCapture log;
    const auto answer = managers.Post(R"("password": "hush", "archivePassword": "hush")");
    EXPECT_EQ(answer.Codes(), codes);
    EXPECT_EQ((answer.body + log.Text()).find("hush"), std::string::npos);
  }
  Managers managers;
  EXPECT_EQ(Testing::Call(UnmountArchive, managers.components).Codes(), "0x029a0008+0x00000007");
  EXPECT_EQ(Testing::Call(GetMountedArchivesInfo, managers.components).Codes(),
            "0x029a0012+0x00000007");
}

TEST(Mounts, MountPointsAreListedInOrderUpToTheirFirstZero) {
  Managers managers;
  managers.listError = {};
  EXPECT_EQ(Testing::Call(GetMountedArchivesInfo, managers.components).body,
            "{\"mount_points\":[]}\n");
  managers.mountPoints = {{u"G:"}, {String(u"F:\0old", 6)}, {u"\u00e9"}};
  const auto answer = Testing::Call(GetMountedArchivesInfo, managers.components);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.json["mount_points"], Testing::ParseJson(R"(["G:", "F:", "\u00e9"])"));
}

TEST(Mounts, UnmountAsksForTheCapturedIdEvenWhenEmpty) {
  for (const std::string id : {"G:", ""}) {
    Managers managers;
    managers.listError = {};
    const auto answer = Testing::Call(UnmountArchive, managers.components, {.id = id});
    EXPECT_EQ(answer.body, "null\n");
    EXPECT_EQ(managers.unmounted, std::vector<String>(1, Common::ConvertFromUtf8(id)));
  }
}

}  // namespace
}  // namespace ZqmRestApi
