#pragma once

#include "por/builder/unit_builder.h"
#include "por/ops/value_events.h"
#include "por/ops/walk.h"

namespace Por::Util {

// Turns the events of a walk into the calls of a borrowed builder.
// Not thread-safe: one walk at a time, on the thread that walks.
class UnitBuildingWalker final : public ValueEventReceiver<UnitWalker, UnitBuildingWalker> {
 public:
  explicit UnitBuildingWalker(UnitBuilder& builder) : builder_(builder) {}

  void BeginUnit() override {}
  void EndUnit() override { builder_.End(); }
  void Property(const Title& name) override { builder_.Property(name); }
  void Trait(const Title& name) override { builder_.Trait(name); }
  void Nil() override { builder_.Nil(); }
  void Array() override { builder_.Array(); }
  void Composite() override { builder_.Composite(); }
  void OnValue(const auto& value) { SendValueEvent(builder_, value); }

 private:
  UnitBuilder& builder_;
};

using UnitConstructingWalker = UnitBuildingWalker;

}  // namespace Por::Util
