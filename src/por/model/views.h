// Views that show a unit without some of its own traits. They copy nothing and must not outlive
// what they wrap. The units below keep their traits; see recursive_decoration.h.
//
// Any number of threads may read a view while no thread changes what it wraps.
#pragma once

#include <utility>

#include "por/model/view.h"

namespace Por::View {

// Shows the wrapped unit's value; a derived class supplies the traits.
class DelegatingUnit : public Unit {
 public:
  explicit DelegatingUnit(const Unit& unit) : unit_(unit) {}

  void Accept(UnitReader& reader) const override { unit_.Accept(reader); }

 private:
  const Unit& unit_;
};

// With `exclude`, all traits but those of the name; without, only those.
class SieveTraits final : public Traits {
 public:
  SieveTraits(const Traits& inner, Title name, bool exclude)
      : inner_(inner), name_(std::move(name)), exclude_(exclude) {}

  void ForEach(ItemProcessor<const Trait>& processor) const override;
  void Find(const Title& name, ItemProcessor<const Trait>& processor) const override;

 private:
  bool Shows(const Title& name) const { return (name == name_) != exclude_; }

  const Traits& inner_;
  Title name_;
  bool exclude_;
};

class SieveTraitsUnit : public DelegatingUnit {
 public:
  SieveTraitsUnit(const Unit& unit, const Title& name, bool exclude)
      : DelegatingUnit(unit), sieve_(unit.GetTraits(), name, exclude) {}

  const Traits& GetTraits() const override { return sieve_; }

 private:
  SieveTraits sieve_;
};

class ExcludeTraitUnit final : public SieveTraitsUnit {
 public:
  ExcludeTraitUnit(const Unit& unit, const Title& name) : SieveTraitsUnit(unit, name, true) {}
};

class HideTraitsUnit final : public DelegatingUnit {
 public:
  using DelegatingUnit::DelegatingUnit;

  const Traits& GetTraits() const override;
};

}  // namespace Por::View
