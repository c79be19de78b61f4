// The plan document written straight to text, as the plan list writes it, and read back as a JSON
// tree for the callers that need one; for the plan that the benchmark seeds hold and for a thousand
// of them.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "json/strict.h"
#include "por/typed_json/json_to_unit.h"
#include "rest/plans/plan_converter.h"

namespace {

constexpr char kSeededPlan[] =
    R"({"__tp": 16, "__vl": {"ID": {"__tp": 12, "__vl": "00000001-0000-4000-8000-000000000000", "__tr": {"PrimaryKey": null}}, "Name": "Plan 1", "Enabled": {"__tp": 6, "__vl": 1, "__tr": {}}, "Origin": {"__tp": 6, "__vl": 1, "__tr": {}}, "Scheme": {"Type": {"__tp": 6, "__vl": 2, "__tr": {}}, "Schedule": {"Type": {"__tp": 6, "__vl": 1, "__tr": {}}, "StartAt": {"Hour": {"__tp": 6, "__vl": 23, "__tr": {}}, "Minute": {"__tp": 6, "__vl": 0, "__tr": {}}, "Second": {"__tp": 6, "__vl": 0, "__tr": {}}}}}, "Options": {"SpecificParameters": {"BackupType": "gct::disks"}}, "Target": {"Inclusions": [{"Key": {"ItemType": "vdl::instances::physical_instance", "LocalID": "machine-1"}}]}, "__cache": {"Sources": [{"ID": {"ItemType": "vdl::instances::physical_instance", "LocalID": "machine-1"}, "DisplayName": "host1"}]}}, "__tr": {"Is": "Dori::Dto::ProtectionPlan"}})";

Por::Unit PlanOf(const char* text) {
  Json::Value document;
  StrictJson::Parse(text, document);
  return Por::Util::ConvertJsonToUnit(document);
}

// As a document, and that written again.
void ConvertAndWrite(benchmark::State& state) {
  const Por::Unit unit = PlanOf(kSeededPlan);
  for (auto _ : state) {
    std::string text;
    StrictJson::AppendCompact(ZqmRestApi::ToJson(ZqmRestApi::WriteProtectionPlan, unit), text);
    benchmark::DoNotOptimize(text);
  }
}

// Straight to text, as the plan list writes it.
void WriteAsText(benchmark::State& state) {
  const Por::Unit unit = PlanOf(kSeededPlan);
  for (auto _ : state) {
    std::string text;
    ZqmRestApi::WriteProtectionPlan(unit, text);
    benchmark::DoNotOptimize(text);
  }
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Seeded plans, each with its own ID, name and machine, so that a list of many reads them from
// memory rather than from the cache.
std::vector<Por::Unit> SeededPlans(std::size_t count) {
  std::vector<Por::Unit> plans;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string number = std::to_string(i);
    std::string text =
        ReplaceAll(kSeededPlan, "00000001-",
                   std::string(8 - std::min<std::size_t>(8, number.size()), '0') + number + "-");
    for (const std::string_view name : {"Plan ", "machine-", "host"}) {
      std::string first(name);
      std::string numbered(name);
      first.append("1\"");
      numbered.append(number).append(1, '"');
      text = ReplaceAll(text, first, numbered);
    }
    plans.push_back(PlanOf(text.c_str()));
  }
  return plans;
}

void WriteList(benchmark::State& state) {
  const std::vector<Por::Unit> plans = SeededPlans(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string text;
    for (const Por::Unit& plan : plans) ZqmRestApi::WriteProtectionPlan(plan, text);
    benchmark::DoNotOptimize(text);
  }
}

BENCHMARK(ConvertAndWrite);
BENCHMARK(WriteAsText);
BENCHMARK(WriteList)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
