// This program is linked as the plug-in is, and includes the header of no data class.
#include <gtest/gtest.h>

#include "por/object/dynamic_types.h"
#include "por/ops/traits.h"

namespace {

TEST(DataClasses, AreRegisteredAlthoughNothingCallsThem) {
  const struct {
    const char* scope;
    std::vector<const char*> names;
  } groups[] = {
      {"Configuration::", {"Option", "OptionSet", "Filter"}},
      {"Msp::Agent::Dto::",
       {"ServerAddress", "ZmqConfig", "UplinkClientConfig", "UplinkServerConfig", "UplinkInfo",
        "ListenInfo", "Configuration", "SetRegistrationServerAddressRequest", "SetUplinkRequest",
        "SetUplinkResponse", "CheckCredentialsRequest", "CheckCredentialsResponse", "Empty",
        "ReconnectPeerRequest", "CreateBackupAccountRequest", "CreateBackupAccountResponse"}},
      {"Dml::Operation::",
       {"Definition", "CreateObject", "UpdateObject", "DeleteObject", "UpdateByPattern",
        "DeleteByPattern", "StoreOrUpdate", "StoreOrConsolidate", "CreateIfNotExist",
        "ConsolidateIfExists", "BatchOperation"}},
      {"Dori::Protection::",
       {"BackupContext", "ItemSelection", "MachineList", "RunNextTaskRequest"}},
      {"Dori::Protection::Plain::",
       {"BackupRequestData", "ProtectionRequestData", "StartProtectionArgument",
        "ProtectionSession", "StartForSubsetArgument"}},
      {"Duv::History::Plain::",
       {"Issue", "ActivityBottleneck", "Activity", "CumulativeActivity", "ActivityDetails",
        "TaskDetails", "BackupPlanDetails", "BackupTaskDetails", "CumulativeActivityDetails",
        "ActivityEnvironment", "TaskExecutionEnvironment", "InstanceEnvironment", "MachineDetails",
        "EntityDetails", "ActivityProgress", "CoreProgress", "InfiniteProgress",
        "ExtendedActivityProgress"}},
  };
  for (const auto& [scope, names] : groups) {
    for (const char* name : names) {
      const Common::String type = Common::ToUtf16String(std::string(scope) + name);
      const auto unit = Por::CreateDynamicType(type, Por::GetInMemoryUnitFactory());
      EXPECT_TRUE(unit && Por::Util::HasTraitWithValue(*unit, "Is", type)) << scope << name;
    }
  }
}

}  // namespace
