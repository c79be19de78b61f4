// The plan document, by the conversion that the plug-in has always had and by its own, on the plan
// that the benchmark seeds hold, and the same written as text. Compare the two in one run.
#include <benchmark/benchmark.h>
#include <json/writer.h>

#include "json/strict.h"
#include "por/typed_json/json_to_unit.h"
#include "rest/plans/plan_converter.h"
#include "tests/support/plans/reference_converter.h"

namespace {

constexpr char kSeededPlan[] =
    R"({"__tp": 16, "__vl": {"ID": {"__tp": 12, "__vl": "00000001-0000-4000-8000-000000000000", "__tr": {"PrimaryKey": null}}, "Name": "Plan 1", "Enabled": {"__tp": 6, "__vl": 1, "__tr": {}}, "Origin": {"__tp": 6, "__vl": 1, "__tr": {}}, "Scheme": {"Type": {"__tp": 6, "__vl": 2, "__tr": {}}, "Schedule": {"Type": {"__tp": 6, "__vl": 1, "__tr": {}}, "StartAt": {"Hour": {"__tp": 6, "__vl": 23, "__tr": {}}, "Minute": {"__tp": 6, "__vl": 0, "__tr": {}}, "Second": {"__tp": 6, "__vl": 0, "__tr": {}}}}}, "Options": {"SpecificParameters": {"BackupType": "gct::disks"}}, "Target": {"Inclusions": [{"Key": {"ItemType": "vdl::instances::physical_instance", "LocalID": "machine-1"}}]}, "__cache": {"Sources": [{"ID": {"ItemType": "vdl::instances::physical_instance", "LocalID": "machine-1"}, "DisplayName": "host1"}]}}, "__tr": {"Is": "Dori::Dto::ProtectionPlan"}})";

Por::Unit PlanOf(const char* text) {
  Json::Value document;
  StrictJson::Parse(text, document);
  return Por::Util::ConvertJsonToUnit(document);
}

void Convert(benchmark::State& state, Json::Value (*convert)(const Por::ConstUnit&),
             const char* plan) {
  const Por::Unit unit = PlanOf(plan);
  for (auto _ : state) benchmark::DoNotOptimize(convert(unit));
}

// The same with the document written as a list writes it: by the JSON library's writer before, by
// the plug-in's own now.
void ConvertAndWriteBefore(benchmark::State& state) {
  const Por::Unit unit = PlanOf(kSeededPlan);
  Json::FastWriter writer;
  writer.omitEndingLineFeed();
  for (auto _ : state) {
    std::string text;
    text += writer.write(ZqmRestApi::Reference::ConvertProtectionPlan(unit));
    benchmark::DoNotOptimize(text);
  }
}

void ConvertAndWriteNow(benchmark::State& state) {
  const Por::Unit unit = PlanOf(kSeededPlan);
  for (auto _ : state) {
    std::string text;
    StrictJson::AppendCompact(ZqmRestApi::ConvertProtectionPlan(unit), text);
    benchmark::DoNotOptimize(text);
  }
}

BENCHMARK_CAPTURE(Convert, SeededBefore, ZqmRestApi::Reference::ConvertProtectionPlan, kSeededPlan);
BENCHMARK_CAPTURE(Convert, SeededNow, ZqmRestApi::ConvertProtectionPlan, kSeededPlan);
BENCHMARK(ConvertAndWriteBefore);
BENCHMARK(ConvertAndWriteNow);

}  // namespace
