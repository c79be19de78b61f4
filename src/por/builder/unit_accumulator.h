#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "por/builder/unit_builder.h"
#include "por/ops/value_events.h"

namespace Por::Util {

// Builds any number of trees, one after another, out of a factory's units.
//
// A property that is given again is written in place: it keeps its traits and must keep its kind,
// unless that is nil. Its array is refilled from the front, and keeps the tail that a shorter
// refill does not reach. A second value for any other unit that is no array is dropped. Calls that
// make no sense, such as a trait before its unit's value, throw kInvalidAccess and change nothing.
// Not thread-safe: one thread at a time.
class UnitAccumulator final : public ValueEventReceiver<UnitBuilder, UnitAccumulator> {
 public:
  // Trees are walked and destroyed recursively, so a damaged input must not nest without bound.
  static constexpr std::size_t kMaxDepth = 2048;

  explicit UnitAccumulator(const Construction::UnitFactory& factory);

  void Nil() override { Give(factory_.CreateNil()); }
  void OnValue(const auto& value) { Give(factory_.Create(value)); }
  void Array() override;
  void Composite() override { Give(factory_.CreateComposite()); }
  void Property(const Title& name) override;
  void Trait(const Title& name) override;
  void End() override;
  Construction::UnitPtr Release() override { return std::move(result_); }

 private:
  enum class State {
    Root,
    NewProperty,
    ExistingProperty,
    ExistingArray,
    NewTrait,
    NewElement,
    ExistingElement,
  };

  // One unit that is being built or filled.
  struct Frame {
    void Own(Construction::UnitPtr value) {
      unit = value.get();
      owned = std::move(value);
    }

    State state = State::Root;
    Title name;
    Construction::Unit* unit = nullptr;  // Null until a value is given.
    Construction::UnitPtr owned;         // The same unit, while it is not part of a tree.
    std::uint64_t count = 0;             // The elements that an existing array had,
    std::uint64_t next = 0;              // and the first of them that is not yet rewritten.
  };

  void Give(Construction::UnitPtr value);
  void ReplaceNil(Construction::UnitPtr value);
  void GiveElement(Construction::UnitPtr value);
  void Rewrite(Construction::Unit& target, const View::Unit& value);
  Construction::Unit& OpenUnit();
  Frame& Push(State state, const Title& name, Construction::Unit* unit);

  const Construction::UnitFactory& factory_;
  std::vector<Frame> frames_;  // Never empty; the first is the root's.
  Construction::UnitPtr result_;
};

}  // namespace Por::Util
