#include "por/builder/unit_accumulator.h"

#include <utility>

#include "por/builder/messages.h"
#include "por/model/module_error.h"
#include "por/ops/arrays.h"
#include "por/ops/assign.h"
#include "por/ops/properties.h"
#include "por/ops/traits.h"

namespace Por::Util {

UnitAccumulator::UnitAccumulator(const Construction::UnitFactory& factory)
    : factory_(factory), frames_(1) {}

void UnitAccumulator::Array() {
  Frame& top = frames_.back();
  if (top.state != State::ExistingProperty) return Give(factory_.CreateArray());
  if (!IsArray(*top.unit)) throw MakeModuleError(kInvalidAccess, BuilderOutOfOrderKey);
  top.state = State::ExistingArray;
  top.count = GetArraySize(*top.unit);
}

void UnitAccumulator::Property(const Title& name) {
  if (Construction::Property* existing = FindPropertyValue(OpenUnit(), name)) {
    Push(State::ExistingProperty, name, &existing->GetValue());
  } else {
    Push(State::NewProperty, name, nullptr);
  }
}

void UnitAccumulator::Trait(const Title& name) {
  OpenUnit();
  Push(State::NewTrait, name, nullptr);
}

void UnitAccumulator::End() {
  Frame closed = std::move(frames_.back());
  frames_.pop_back();
  switch (closed.state) {
    case State::Root:
      result_ = std::move(closed.owned);
      frames_.emplace_back();
      break;
    case State::NewProperty:
      AddProperty(OpenUnit(), closed.name, std::move(closed.owned), factory_);
      break;
    case State::NewTrait:
      AddTrait(OpenUnit(), closed.name, std::move(closed.owned), factory_);
      break;
    case State::NewElement:
      AddUnitToArray(OpenUnit(), std::move(closed.owned));
      break;
    case State::ExistingProperty:
    case State::ExistingArray:
    case State::ExistingElement:
      break;
  }
}

void UnitAccumulator::Give(Construction::UnitPtr value) {
  Frame& top = frames_.back();
  if (top.unit == nullptr) {
    top.Own(std::move(value));
  } else if (GetValueTypeIndex(*top.unit) == Kind::Nil) {
    ReplaceNil(std::move(value));
  } else if (top.state == State::ExistingProperty) {
    Rewrite(*top.unit, *value);
  } else if (top.state != State::Root || IsArray(*top.unit)) {
    GiveElement(std::move(value));
  }
}

void UnitAccumulator::ReplaceNil(Construction::UnitPtr value) {
  Frame& top = frames_.back();
  if (top.state == State::ExistingProperty) {
    top.state = State::NewProperty;
  } else if (top.state != State::Root) {
    throw MakeModuleError(kInvalidAccess, BuilderOutOfOrderKey);
  }
  top.Own(std::move(value));
}

void UnitAccumulator::GiveElement(Construction::UnitPtr value) {
  Frame& array = frames_.back();
  if (array.next == array.count) return Push(State::NewElement, {}, nullptr).Own(std::move(value));
  Construction::Unit* element = ReadArrayElement(*array.unit, array.next);
  Rewrite(*element, *value);
  ++array.next;
  Push(State::ExistingElement, {}, element);
}

// A container is filled by the calls that follow, not by its value.
void UnitAccumulator::Rewrite(Construction::Unit& target, const View::Unit& value) {
  if (GetValueTypeIndex(target) < Kind::Array) AssignUnit(target, value, factory_);
}

Construction::Unit& UnitAccumulator::OpenUnit() {
  Construction::Unit* unit = frames_.back().unit;
  if (unit == nullptr) throw MakeModuleError(kInvalidAccess, BuilderOutOfOrderKey);
  return *unit;
}

UnitAccumulator::Frame& UnitAccumulator::Push(State state, const Title& name,
                                              Construction::Unit* unit) {
  if (frames_.size() == kMaxDepth) {
    throw MakeModuleError(kInvalidAccess, FormatMessage(BuilderTooDeepKey, kMaxDepth));
  }
  return frames_.emplace_back(Frame{state, name, unit, nullptr});
}

}  // namespace Por::Util
