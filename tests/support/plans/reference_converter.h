// The plan document as the plug-in has always built it: each field looked up by its path from the
// root of the plan, through handles. It is kept here unchanged so that the plug-in's own conversion
// can be compared with it, byte for byte, failures included.
#pragma once

#include <json/value.h>

#include "por/handle/const_unit.h"

namespace ZqmRestApi::Reference {

Json::Value ConvertProtectionPlan(const Por::ConstUnit& plan);

}  // namespace ZqmRestApi::Reference
