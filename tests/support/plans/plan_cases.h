// The inputs that the plan conversion is checked on, as the plan_conversion fuzzer reads them: a
// plan in typed JSON, or the body of a deployment request whose plan is taken.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "por/handle/unit.h"

namespace Testing {

// An input, by a name that says what it is.
struct PlanCase {
  std::string name;
  std::string input;
};

inline constexpr std::string_view kFullPlanCase = "the full plan";

// A plan with every member that the document has, each of the kind it should be, named
// kFullPlanCase, as the first; then the same with each member or element in turn set to each kind
// of value, or removed, each named by its path and what it is ("`.Scheme.Type` as a string"). In
// one order, as compact typed JSON.
std::vector<PlanCase> FullPlanVariants();

// The fuzz corpus of plan_conversion, by file name: the seeded plans, the plans that the
// end-to-end tests deploy, and what fuzzing found.
std::vector<PlanCase> CorpusCases();

// The plan that an input holds; none for what is no plan.
std::optional<Por::Unit> PlanOfInput(std::string_view input);

// The bytes of a file; throws if it cannot be read.
std::string ReadWhole(const std::filesystem::path& path);

}  // namespace Testing
