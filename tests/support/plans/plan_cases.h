// The inputs that the plan conversion is checked on, as the plan_conversion fuzzer reads them: a
// plan in typed JSON, or the body of a deployment request whose plan is taken.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "por/handle/unit.h"

namespace Testing {

// A plan with every member that the document has, each of the kind it should be, as the first; then
// the same with each member or element in turn set to each kind of value, or removed. In one order,
// as compact typed JSON.
std::vector<std::string> FullPlanVariants();

// The folder of the fuzz corpus of plan_conversion: the seeded plans, the plans that the end-to-end
// tests deploy, and what fuzzing found.
std::filesystem::path PlanConversionCorpus();

// The plan that an input holds; none for what is no plan.
std::optional<Por::Unit> PlanOfInput(std::string_view input);

// A short name of the input's bytes, the same on every machine.
std::string KeyOfInput(std::string_view input);
// What PlanOutcome gave for an input before the plan had one writer, by KeyOfInput: for the fuzz
// corpus of plan_conversion and for FullPlanVariants. Read once; throws if it cannot be.
const Json::Value& RecordedOutcomes();

}  // namespace Testing
