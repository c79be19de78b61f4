#include "por/ops/arrays.h"

#include "por/ops/compare.h"

namespace Por {
namespace {

template <typename Unit>
Unit* ReadElement(Unit& unit, std::uint64_t index) {
  auto* array = AsArray(unit);
  return array != nullptr ? &ElementAt(*array, index) : nullptr;
}

bool Contains(const View::Unit& array, const View::Unit& unit,
              bool (*areEqual)(const View::Unit&, const View::Unit&)) {
  bool found = false;
  if (const View::ArrayValue* elements = AsArray(array)) {
    ForEach(*elements, [&](const View::Unit& element) { return found = areEqual(element, unit); });
  }
  return found;
}

}  // namespace

std::uint64_t GetArraySize(const View::Unit& unit) {
  const View::ArrayValue* array = AsArray(unit);
  return array != nullptr ? array->GetSize() : 0;
}

const View::Unit* ReadArrayElement(const View::Unit& unit, std::uint64_t index) {
  return ReadElement(unit, index);
}

Construction::Unit* ReadArrayElement(Construction::Unit& unit, std::uint64_t index) {
  return ReadElement(unit, index);
}

void ForEachArrayElement(const View::Unit& unit, ItemProcessor<const View::Unit>& processor) {
  View::ForEachArrayElementVisitor visitor(processor);
  unit.Accept(visitor);
}

void AddUnitToArray(Construction::Unit& array, Construction::UnitPtr element) {
  if (Construction::ArrayValue* elements = AsArray(array)) elements->PushBack(std::move(element));
}

bool IsUnitInArray(const View::Unit& array, const View::Unit& unit) {
  return Contains(array, unit, Util::AreUnitsEqual);
}

bool IsValueInArray(const View::Unit& array, const View::Unit& unit) {
  return Contains(array, unit, Util::AreValuesEqual);
}

}  // namespace Por
