// What an activity's "Details" may hold: the kind of operation and its identifiers.
//
// A record follows the rule of the unit it is bound to: any thread may read it while none changes
// it.
#pragma once

#include "por/object/data_class.h"

namespace Duv::History::Plain {

// The "Specific" of an activity that does the work a user asked for.
inline constexpr char16_t kBusinessActivity[] = u"Business";
// Those of the service's own work, which the REST API neither lists nor cancels.
inline constexpr char16_t kInfrastructuralActivity[] = u"Infrastructural";
inline constexpr char16_t kSystemActivity[] = u"System";

struct ActivityDetails : Por::DataClass<ActivityDetails> {
  using DataClass::DataClass;
  static const Schema kSchema;

  Common::String GetSpecific() const { return GetField<Common::String>("Specific"); }
};

struct TaskDetails : Por::DataClass<TaskDetails, ActivityDetails> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

// The plan of a backup task. It is a part of BackupTaskDetails, not details of its own.
struct BackupPlanDetails : Por::DataClass<BackupPlanDetails> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct BackupTaskDetails : Por::DataClass<BackupTaskDetails, TaskDetails> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct CumulativeActivityDetails : Por::DataClass<CumulativeActivityDetails, ActivityDetails> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

}  // namespace Duv::History::Plain
