#include "rest/resources/instance.h"

#include "json/strict.h"
#include "tests/support/por/trees.h"
#include "tests/support/rest/call.h"
#include "tests/support/store/test_store.h"

namespace ZqmRestApi {
namespace {

using Common::Guid;
using Testing::Composite;
using Testing::Tree;

constexpr Guid kHost{1};
constexpr Guid kFirst{2};

class Resources : public testing::Test {
 protected:
  void Put(const char16_t* type, const Tree& object) { test_.store.Put(*object.With("Is", type)); }
  void PutInstance(const Tree& object) { Put(u"InstanceManagement::Instance", object); }
  void PutHost(const Tree& info) {
    Put(u"MachineManagement::Machine", Composite({{"ID", kHost}, {"Info", info}}));
  }
  Testing::Answer List() { return Testing::Call(GetResources, test_.components); }

  Testing::TestStore test_;
};

TEST_F(Resources, DescribesMachinesWithTheirHosts) {
  PutHost(Composite(
      {{"OS",
        Composite({{"Name", u"Débian"}, {"OSType", 4U}, {"ArchitectureEdition", 2U}, {"SKU", 7U}})},
       {"Hardware", Composite({{"MemorySize", 1ULL << 33},
                               {"Chassis", 4U},
                               {"MacAddresses", Testing::Array({u"a", u"b"})}})}}));
  PutInstance(Composite({{"ID", kFirst},
                         {"Type", 1U},
                         {"State", 0x65U},
                         {"Status", 3U},
                         {"FullPath", u"host"},
                         {"HostID", kHost},
                         {"NextBackupTime", Composite({{"Time", 60LL}})}}));
  Put(u"Dori::Dto::ItemProtection", Composite({{"InstanceID", kFirst}}));
  PutInstance(Composite({{"ID", Guid{3}}, {"Type", 1U}, {"State", 0U}, {"Status", u"not read"}}));
  PutInstance(Composite({{"ID", Guid{4}}, {"Type", 4U}}));

  const Json::Value list = List().json;
  EXPECT_EQ(list["total"].asInt(), 2);
  EXPECT_EQ(StrictJson::WriteStyled(list["data"][0]),
            StrictJson::WriteStyled(Testing::ParseJson(R"({
      "id": "00000002-0000-0000-0000-000000000000", "hostId": "00000001-0000-0000-0000-000000000000",
      "state": ["interactionRequired", "backup", "reboot"], "status": "warning", "type": "machine",
      "title": "host", "online": true, "nextBackupTime": "1970-01-01T00:01:00.000Z",
      "lastBackupTime": "1970-01-01T00:00:00.000Z", "lastBackupTryTime": "1970-01-01T00:00:00.000Z",
      "details": {
        "os": {"name": "Débian", "family": "Linux", "arch": "x64", "caps": 0, "versionMajor": 0,
               "versionMinor": 0, "suiteMask": 0, "servicePack": 0, "productType": 0,
               "stockKeepingUnit": 7},
        "hardware": {"memorySize": 8589934592, "processorFrequency": 0, "processorName": "",
                     "chassis": "laptop", "macAddresses": ["a", "b"]}}})")));
  EXPECT_EQ(list["data"][1]["status"], "none");
  EXPECT_FALSE(list["data"][1].isMember("details"));
}

TEST_F(Resources, UnknownCodesAreToleratedAndWrongKindsAreNot) {
  PutInstance(Composite({{"ID", kFirst}, {"Type", 1U}, {"State", 0U}, {"HostID", kHost}}));
  PutHost(Composite({{"OS", Composite({{"OSType", 6U}, {"ArchitectureEdition", 4U}})}}));
  const Json::Value details = List().json["data"][0]["details"];
  EXPECT_EQ(details["os"]["family"].asString() + details["os"]["arch"].asString(), "Unknown");
  EXPECT_EQ(details["hardware"], Json::Value(Json::objectValue));

  PutHost(Composite({{"Hardware", Composite({{"MemorySize", 1U}})}}));
  EXPECT_EQ(List().Codes(), "0x00fa0018+0x00fa000a");
}

}  // namespace
}  // namespace ZqmRestApi
