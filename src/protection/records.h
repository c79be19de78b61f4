// The records in which the service describes the runs of protection plans.
//
// A record follows the rule of the unit it is bound to: any thread may read it while none changes
// it.
#pragma once

#include <vector>

#include "items/keys/selection_entry.h"
#include "por/object/data_class.h"

namespace Dori::Protection {

// What one backup run covers.
class BackupContext : public Por::DataClass<BackupContext> {
 public:
  using DataClass::DataClass;
  static const Schema kSchema;

  // The browsing session in which the items are to be looked up.
  Common::Guid GetSession() const { return GetField<Common::Guid>("Session"); }
  // All entries or, when one cannot be read and the handler returns, none.
  std::vector<Gxt::SelectionEntry> GetIncludes() const;
};

struct ItemSelection : Por::DataClass<ItemSelection> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct MachineList : Por::DataClass<MachineList> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct RunNextTaskRequest : Por::DataClass<RunNextTaskRequest> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

namespace Plain {

struct BackupRequestData : Por::DataClass<BackupRequestData> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct ProtectionRequestData : Por::DataClass<ProtectionRequestData> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct StartProtectionArgument : Por::DataClass<StartProtectionArgument> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct ProtectionSession : Por::DataClass<ProtectionSession> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct StartForSubsetArgument : Por::DataClass<StartForSubsetArgument> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

}  // namespace Plain
}  // namespace Dori::Protection
