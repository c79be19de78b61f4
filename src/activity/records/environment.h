// What an activity's "Environment" may hold: where it runs or what it concerns. Stored units may
// have further properties, such as "ProtectionPlanID".
//
// A record follows the rule of the unit it is bound to: any thread may read it while none changes
// it.
#pragma once

#include "por/object/data_class.h"

namespace Duv::History::Plain {

struct ActivityEnvironment : Por::DataClass<ActivityEnvironment> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct TaskExecutionEnvironment : Por::DataClass<TaskExecutionEnvironment, ActivityEnvironment> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

// An instance is a protected resource.
struct InstanceEnvironment : Por::DataClass<InstanceEnvironment, ActivityEnvironment> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

// Despite their names, the next two are environments and no ActivityDetails.

struct MachineDetails : Por::DataClass<MachineDetails, ActivityEnvironment> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct EntityDetails : Por::DataClass<EntityDetails, MachineDetails> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

}  // namespace Duv::History::Plain
