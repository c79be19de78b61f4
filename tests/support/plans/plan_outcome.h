// What converting a plan gives, as one text that two conversions can be compared by: the compact
// document, or the error document of the failure. The source sites of errors are left out, as they
// move with the code.
#pragma once

#include <string>

#include "por/handle/const_unit.h"

namespace Testing {

// By the plug-in's ZqmRestApi::ConvertProtectionPlan and its compact writer.
std::string PlanOutcome(const Por::ConstUnit& plan);
// By ZqmRestApi::WriteProtectionPlan, which writes the text with no document between.
std::string PlanTextOutcome(const Por::ConstUnit& plan);
// By the conversion that the plug-in has always had (reference_converter.h) and the JSON library's
// own writer.
std::string ReferenceOutcome(const Por::ConstUnit& plan);

}  // namespace Testing
