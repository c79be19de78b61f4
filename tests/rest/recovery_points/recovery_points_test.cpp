#include "rest/recovery_points/recovery_points.h"

#include <map>

#include "json/strict.h"
#include "por/handle/unit.h"
#include "rest/recovery_points/actions.h"
#include "tests/support/por/trees.h"
#include "tests/support/rest/call.h"
#include "tests/support/store/test_store.h"

namespace ZqmRestApi {
namespace {

using Common::Guid;
using Testing::Array;
using Testing::Composite;
using Testing::Tree;

constexpr Guid kMachine = Guid::Literal("AAAAAAAA-0000-4000-8000-000000000001");
constexpr Guid kInstance = Guid::Literal("BBBBBBBB-0000-4000-8000-000000000002");
constexpr char16_t kDiskAgent[] = u"{BA262882-C484-479A-8D07-B0EAC55CE27B}";
constexpr char16_t kEsxAgent[] = u"{EC3CF038-C08A-4341-82DF-F75133705F63}";
constexpr char16_t kSqlAgent[] = u"{C293F7DD-9531-4916-9346-12B0F3BFCCAA}";
constexpr char16_t kFolder[] = u"LOCAL_FOLDER_LOCATION";
constexpr char16_t kTape[] = u"TAPE_LOCATION";

Tree Info(const char16_t* agent = kDiskAgent, unsigned os = 4) {
  return Composite(
      {{"Agents", Array({Composite({{"Id", agent}})})}, {"OS", Composite({{"OSType", os}})}});
}

Tree Attribute(const char16_t* name, const Tree& value) {
  return Composite({{"first", name}, {"second", value}});
}

Tree Attributes(unsigned type, const char16_t* location, const Tree& metadata = Array(),
                const Tree& settings = Array()) {
  return Composite({{"Archive", Composite({{"Type", type},
                                           {"Settings", Composite({{"Attributes", settings}})}})},
                    {"Location", Composite({{"Kind", Composite({{"LocationKind", location}})}})},
                    {"MetaInformation", metadata},
                    {"Size", 1024ULL}});
}

TEST(RecoveryPointActions, DependOnBackupAgentStorageResourceAndSystem) {
  const Tree sql = Array({Attribute(u"applications", u"mssql")});
  const Tree sqlSwitch = Array({Attribute(u"{8DCAAB11-E26B-45C8-AAA8-865984293DA3}", u"1")});
  const struct {
    Tree attributes, machine;
    const char *itemType, *expected;
  } kCases[] = {
      {Attributes(0, kFolder), Info(), "", ""},
      {Attributes(1, kFolder), Info(), "",
       "delete downloadFiles export restoreFiles searchFiles validate "},
      {Attributes(1, kFolder), Info(kSqlAgent), "", "downloadFiles "},
      {Attributes(2, kTape), Info(u"{unknown}"), "", "needChangeAgent "},
      {Attributes(9, u"MOON_LOCATION"), Info(), "", "needChangeAgent "},
      {Attributes(2, kTape), Info(kDiskAgent, 5), "",
       "delete export restoreFiles searchFiles validate "},
      {Attributes(2, kTape), Info(), "zqm::mssql::server",
       "delete export restoreSqlInstance restoreSqlToDisk searchFiles validate "},
      {Attributes(7, kFolder), Info(kSqlAgent), "",
       "export restoreSqlInstance restoreSqlToDisk validate "},
      {Attributes(2, kTape, sql), Info(kSqlAgent), "",
       "delete export restoreSql restoreSqlToDisk validate "},
      {Attributes(2, kTape, sql), Info(kEsxAgent, 5), "",
       "delete export restoreFiles restoreSql restoreSqlInstance restoreSqlToDisk searchFiles "
       "validate "},
      {Attributes(2, kTape, sqlSwitch, sqlSwitch), Info(kSqlAgent), "",
       "delete export restoreSql restoreSqlInstance restoreSqlToDisk validate "},
  };
  for (const auto& [attributes, machine, itemType, expected] : kCases) {
    std::string names;
    for (const Json::Value& name : RecoveryPoints::GetAvalibleActions(
             Por::ConstUnit(&*attributes), Por::ConstUnit(&*machine), {u"", itemType})) {
      names += name.asString() + ' ';
    }
    EXPECT_EQ(names, expected);
  }
}

class RecoveryPointsRoute : public testing::Test {
 protected:
  RecoveryPointsRoute() {
    test_.store.Put(
        *Composite({{"ID", kMachine}, {"Info", Info()}}).With("Is", u"MachineManagement::Machine"));
  }

  void Put(const char16_t* id, const Tree& attributes,
           std::initializer_list<std::pair<const char*, Tree>> more = {}) {
    const Por::Unit slice(Composite({{"ID", id}, {"Attributes", attributes}})
                              .With("Is", u"DMS::Cache::Slice")
                              .Copy());
    for (const auto& [path, value] : more) slice.Get(path).Set(*value);
    test_.store.Put(slice.GetUnit());
  }

  Testing::Answer List(std::string id = "phm.x@" + Common::GuidToString(kInstance) + ".disks." +
                                        Common::GuidToString(kMachine)) {
    return Testing::Call(GetRecoveryPoints, test_.components, {.id = std::move(id)});
  }

  Testing::TestStore test_;
};

TEST_F(RecoveryPointsRoute, DescribesTheSlicesOfTheResourceOnly) {
  Put(u"/other", Attributes(0, kFolder), {{".Attributes.Instances", Array({kMachine})}});
  Put(u"//server/a",
      Attributes(0, kFolder,
                 Array({Attribute(u"is_vm", u"1"), Attribute(u"vm_kind", u"2"),
                        Attribute(u"applications", u"mssql,ad")}),
                 Array({Attribute(u"plan-name", u"Daily"), Attribute(u"plan-name", u"later"),
                        Attribute(u"resource-name", u"n"), Attribute(u"resource-type", u"t")})),
      {{".Attributes.Instances", Array({kMachine, kInstance})},
       {".Attributes.Kind", 3U},
       {".Attributes.CreationTime", 60LL},
       {".Attributes.Location.ID", u"nfs://server/"},
       {".Attributes.Location.Name", u"Share"},
       {".Attributes.SliceUri", u"uri"},
       {".Attributes.IsSliceDeleted", false},
       {".Attributes.Archive.Settings.ProtectedByPassword", true},
       {"DisplayedName", u"First"}});
  EXPECT_EQ(StrictJson::WriteStyled(List().json),
            StrictJson::WriteStyled(Testing::ParseJson(R"({"total": 1, "data": [{
      "sliceKey": "smb:/server/a", "availableActions": [], "location": "Share", "backupPlan": "Daily",
      "resourceName": "n", "resourceType": "t", "protectedByPassword": true, "archiveType": 0,
      "itemSliceTime": "1970-01-01T00:01:00.000Z", "isSliceDeleted": false,
      "locationKind": "LOCAL_FOLDER_LOCATION", "itemSliceKind": {"type": 3},
      "locationId": "nfs:/server/", "dataSize": 1024, "itemSliceFile": "uri", "vmMetadata": "1",
      "vmKind": "virtual_machine", "applications": ["mssql", "ad"], "itemSliceName": "First"}]})")));
}

TEST_F(RecoveryPointsRoute, SomeLocationsHaveFixedNamesAndSomeSizesAreHidden) {
  Put(u"ovds:/online?a", Attributes(0, u"ONLINE_LOCATION", Array({Attribute(u"vm_kind", 1U)})));
  Put(u"/qpl", Attributes(0, u"QPL_LOCATION", Array({Attribute(u"vm_kind", u"1x")}),
                          Array({Attribute(u"{E284F591-A633-4FB9-844C-8D9DB2B4F863}", u"1")})));
  std::string seen;
  const Json::Value points = List().json["data"];
  for (const Json::Value& point : points) {
    EXPECT_TRUE(point.isMember("dataSize") && point["dataSize"].isNull());
    for (const char* member : {"sliceKey", "location", "vmKind"})
      seen += point[member].asString() + ' ';
  }
  EXPECT_EQ(seen, "ovds:/online?a Cloud container local:/qpl Tavrel unknown ");
}

TEST_F(RecoveryPointsRoute, ACloudKeyInAnyCaseStaysAndAnEmptyApplicationListIsNone) {
  const std::initializer_list<std::pair<const char*, Tree>> ofTheResource = {
      {".Attributes.Instances", Array({kMachine, kInstance})}};
  Put(u"CLOUD", Attributes(0, kFolder, Array({Attribute(u"applications", u"")})), ofTheResource);
  Put(u"cloudy", Attributes(0, kFolder, Array({Attribute(u"applications", u",")})), ofTheResource);
  std::map<std::string, Json::Value> applications;
  const auto answer = List();
  for (const Json::Value& point : answer.json["data"])
    applications[point["sliceKey"].asString()] = point.get("applications", "none");
  EXPECT_EQ(applications,
            (std::map<std::string, Json::Value>{
                {"CLOUD", "none"}, {"local:cloudy", Testing::ParseJson(R"(["", ""])")}}));
}

TEST_F(RecoveryPointsRoute, BadIdsAndBadSlicesFailTheRequest) {
  const std::string machine = Common::GuidToString(kMachine);
  const std::pair<std::string, int> kCases[] = {
      {"phm.x@" + machine, 200},
      {machine + ".x@" + Common::GuidToString(kInstance), 200},
      {machine, 400},
      {"phm.x", 501},
      {"phm.x@" + Common::GuidToString({}), 501},
      {R"([["ItemType","vdl::instances::sql_server"],["LocalID","x@)" + machine + "\"]]", 501},
      {"phm.x@y", 500},
      {"phm.x@" + Common::GuidToString(kInstance), 500}};
  for (const auto& [id, status] : kCases) EXPECT_EQ(List(id).status, status) << id;

  Put(u"/bad", Attributes(0, kFolder, Composite()));
  EXPECT_EQ(List().Codes(), "0x02900004");
}

}  // namespace
}  // namespace ZqmRestApi
