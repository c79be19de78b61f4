// What converting a plan gives, as one text that two conversions can be compared by: the compact
// document, or the error document of the failure. The source sites of errors are left out, as they
// move with the code.
#pragma once

#include <string>

#include "por/handle/const_unit.h"

namespace Testing {

// By ZqmRestApi::WriteProtectionPlan, which writes the text with no document between.
std::string PlanTextOutcome(const Por::ConstUnit& plan);
// By the document that ZqmRestApi::ToJson reads from that text, written by the JSON library's own
// writer.
std::string PlanOutcome(const Por::ConstUnit& plan);

}  // namespace Testing
