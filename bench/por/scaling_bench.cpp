// How the operations on a composite grow with its size. Each benchmark runs one operation on a
// composite and on one ten times as large, and fails when the cost grows by more than its limit.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "por/ops/compare.h"
#include "por/ops/copy.h"
#include "por/ops/properties.h"

namespace {

using namespace Por;
using Seconds = std::chrono::duration<double>;

constexpr int kSmall = 1'000;
constexpr int kLookUps = 1'000;

struct Sample {
  explicit Sample(int size) {
    const Construction::UnitFactory& factory = GetInMemoryUnitFactory();
    unit = factory.CreateComposite();
    for (int i = 0; i < size; ++i) {
      const Title name = "Property" + std::to_string(1'000'000 + i);
      Util::AddProperty(*unit, name, factory.Create(i), factory);
      if (i % (size / kLookUps) == 0) names.push_back(name);
    }
    twin = Util::CopyUnit(*unit, factory);
  }

  Construction::UnitPtr unit;
  Construction::UnitPtr twin;
  std::vector<Title> names;  // Equally many for every size.
};

using Operation = void (*)(const Sample&);

void Copy(const Sample& sample) {
  benchmark::DoNotOptimize(Util::CopyUnit(*sample.unit, GetInMemoryUnitFactory()));
}

void Compare(const Sample& sample) {
  benchmark::DoNotOptimize(Util::CompareUnits(*sample.unit, *sample.twin));
}

void FindByName(const Sample& sample) {
  for (const Title& name : sample.names) {
    benchmark::DoNotOptimize(Util::FindPropertyValue(*sample.unit, name));
  }
}

Seconds Time(Operation operation, const Sample& sample) {
  const auto start = std::chrono::steady_clock::now();
  operation(sample);
  return std::chrono::steady_clock::now() - start;
}

// Compares the best times, which other load on the machine disturbs least.
void TenfoldGrowth(benchmark::State& state, Operation operation, double limit) {
  const Sample small(kSmall);
  const Sample large(10 * kSmall);
  Seconds bestSmall = Seconds::max();
  Seconds bestLarge = Seconds::max();
  for ([[maybe_unused]] auto iteration : state) {
    bestSmall = std::min(bestSmall, Time(operation, small));
    bestLarge = std::min(bestLarge, Time(operation, large));
  }
  const double growth = bestLarge / bestSmall;
  state.counters["growth"] = growth;
  if (growth > limit) state.SkipWithError(("grew " + std::to_string(growth) + " times").c_str());
}

BENCHMARK_CAPTURE(TenfoldGrowth, Copy, Copy, 15)->Iterations(300);
BENCHMARK_CAPTURE(TenfoldGrowth, Compare, Compare, 15)->Iterations(300);
// A binary search takes a third more steps, a linear one ten times as many.
BENCHMARK_CAPTURE(TenfoldGrowth, FindByName, FindByName, 3)->Iterations(300);

}  // namespace
