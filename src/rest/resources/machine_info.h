// The "Info" of a machine as JSON. A missing part gives an empty object and a missing property its
// empty value; a property of another kind throws Por::kConversionFailed.
#pragma once

#include <json/value.h>

#include "por/handle/const_unit.h"

namespace MachineManagement::Utils {

Json::Value MachineInfoToOsJson(const Por::ConstUnit& info);
Json::Value MachineInfoToHardwareJson(const Por::ConstUnit& info);

}  // namespace MachineManagement::Utils
