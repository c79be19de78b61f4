// What converting a plan gives, as one text that two conversions can be compared by: the compact
// document, or the error document of the failure. The source sites of errors are left out, as they
// move with the code.
#pragma once

#include <string>
#include <string_view>

#include <json/value.h>

#include "por/handle/const_unit.h"

namespace Testing {

// By ZqmRestApi::WriteProtectionPlan, which writes the text with no document between.
std::string PlanTextOutcome(const Por::ConstUnit& plan);
// By the document that ZqmRestApi::ToJson reads from that text, written by the JSON library's own
// writer.
std::string PlanOutcome(const Por::ConstUnit& plan);

// An outcome taken apart: "document" or "error" with the document, or "exception" with its text.
struct OutcomeParts {
  std::string kind;
  Json::Value value;
};
// Exactly the outcome whose parts these are.
std::string JoinOutcome(const OutcomeParts& parts);
// Throws when the outcome is not JoinOutcome's text of its parts.
OutcomeParts SplitOutcome(std::string_view outcome);

}  // namespace Testing
