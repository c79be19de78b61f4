/*
 * Turns a unit tree into walker events, and offers two more ways down a tree. WalkHierarchy puts a
 * unit into a crossroad and gives that to the guide, which calls back for the value, the traits or
 * both. The crossroad reports to the walker and enters each unit below through Step, which calls
 * WalkHierarchy again, so the guide decides anew for each unit. FindFirstLeaf and BaseUnitExplorer
 * work without guide or walker.
 */
#include "por/ops/walk.h"

#include "por/model/cast.h"
#include "por/ops/value_events.h"

namespace Por {
namespace Util {
namespace {

class HierarchyWalkerCrossroad final : public TraitValueCrossroad {
 public:
  HierarchyWalkerCrossroad(const View::Unit& unit, TraitValueGuide& guide, UnitWalker& walker)
      : unit_(unit), guide_(guide), walker_(walker) {}

  // A plain value is reported whatever `descend` says. A composite with a property A of DWord 5
  // gives Composite, Property(A), BeginUnit, DWord(5), EndUnit.
  void WalkValue(bool descend) override {
    Visit(unit_, [&]<typename Value>(const Value& value) {
      if constexpr (PlainValue<Value>) {
        SendValueEvent(walker_, value.Get());
      } else {
        Report(value);
        if (descend) WalkItems(value);
      }
    });
  }

  void WalkTraits() override {
    ForEach(unit_.GetTraits(), [this](const View::Trait& trait) {
      walker_.Trait(trait.GetName());
      Step(trait.GetValue());
    });
  }

 private:
  void Report(const View::NilValue&) { walker_.Nil(); }
  void Report(const View::ArrayValue&) { walker_.Array(); }
  void Report(const View::CompositeValue&) { walker_.Composite(); }

  // Needed because WalkValue is compiled for nil as well.
  void WalkItems(const View::NilValue&) {}

  void WalkItems(const View::ArrayValue& array) {
    ForEach(array, [this](const View::Unit& element) { Step(element); });
  }

  void WalkItems(const View::CompositeValue& composite) {
    ForEach(composite, [this](const View::Property& property) {
      walker_.Property(property.GetName());
      Step(property.GetValue());
    });
  }

  void Step(const View::Unit& unit) {
    walker_.BeginUnit();
    WalkHierarchy(unit, guide_, walker_);
    walker_.EndUnit();
  }

  const View::Unit& unit_;
  TraitValueGuide& guide_;
  UnitWalker& walker_;
};

}  // namespace

void WalkValueFirstGuide::Guide(TraitValueCrossroad& crossroad) {
  // The traits of a unit thus follow all of its contents.
  crossroad.WalkValue(true);
  crossroad.WalkTraits();
}

void WalkHierarchy(const View::Unit& unit, TraitValueGuide& guide, UnitWalker& walker) {
  HierarchyWalkerCrossroad crossroad(unit, guide, walker);
  guide.Guide(crossroad);
}

}  // namespace Util

// Null gives null. An array or an empty composite counts as a leaf and is returned itself.
Construction::Unit* FindFirstLeaf(Construction::Unit* unit) {
  if (Construction::CompositeValue* composite = unit != nullptr ? AsComposite(*unit) : nullptr) {
    ForEach(*composite, [&unit](Construction::Property& first) {
      unit = FindFirstLeaf(&first.GetValue());
      return true;
    });
  }
  return unit;
}

namespace Construction {

bool BaseUnitExplorer::Process(Unit& unit) {
  unit.Accept(*this);
  return false;
}

// Drops the result for the value. True from an overridden Process for a unit therefore ends the
// array around it, but not a composite.
bool BaseUnitExplorer::Process(Property& property) {
  Process(property.GetValue());
  return false;
}

void BaseUnitExplorer::Visit(ArrayValue& array) {
  std::uint32_t index = 0;
  ForEach(array, [&](Unit& element) { return VisitElement(index++, element); });
}

// Passes this object as the processor of properties, so each one arrives at Process for a
// property.
void BaseUnitExplorer::Visit(CompositeValue& composite) { composite.ForEach(*this); }

bool BaseUnitExplorer::VisitElement(std::uint32_t, Unit& element) { return Process(element); }

}  // namespace Construction
}  // namespace Por
