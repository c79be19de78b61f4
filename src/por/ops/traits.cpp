/*
 * Asks about, adds, removes and copies the traits of units. The questions pass small functions to
 * ForEach or Find, which return true to end the search at the first hit. Names need not be unique
 * within a unit, so a lookup by name may meet several traits. Changes go through the unit's own
 * trait collection, and new traits are built by the factory that the caller hands in.
 */
#include "por/ops/traits.h"

#include "por/messages.h"
#include "por/model/module_error.h"
#include "por/ops/compare.h"
#include "por/ops/copy.h"
#include "por/ops/properties.h"
#include "por/ops/walk.h"

namespace Por::Util {
namespace {

// Process returns false after the first match so that the search goes on: only a second match can
// show that the name is not unique, and that one throws. The value left behind points into the
// unit searched. A finder serves one search, as it is never reset.
struct UniqueTraitFinder final : ItemProcessor<const View::Trait> {
  bool Process(const View::Trait& trait) override {
    if (value != nullptr) {
      throw ModuleError(Common::Error(kTraitNotUnique,
                                      FormatMessage(TraitNotUniqueKey, trait.GetName().GetText())));
    }
    value = &trait.GetValue();
    return false;
  }

  const View::Unit* value = nullptr;
};

class TraitRemover final : public Construction::BaseUnitExplorer {
 public:
  explicit TraitRemover(const Title& name) : name_(name) {}

  using BaseUnitExplorer::Process;
  // Removes from the unit itself before going down. The base class calls this override again for
  // each element and property value, so the given unit and those below it are all handled and
  // counted.
  bool Process(Construction::Unit& unit) override {
    count_ += RemoveTrait(unit, name_);
    return BaseUnitExplorer::Process(unit);
  }

  std::uint32_t Count() const { return count_; }

 private:
  Title name_;  // A copy, as the given name may belong to a trait that goes.
  std::uint32_t count_ = 0;
};

void AddTraitCopy(Construction::Unit& target, const View::Trait& trait,
                  const Construction::UnitFactory& factory) {
  AddTrait(target, trait.GetName(), CopyUnit(trait.GetValue(), factory), factory);
}

}  // namespace

bool HasTraits(const View::Unit& unit) {
  bool found = false;
  ForEach(unit.GetTraits(), [&found](const View::Trait&) { return found = true; });
  return found;
}

bool HasTrait(const View::Unit& unit, const Title& name) {
  bool found = false;
  Find(unit.GetTraits(), name, [&found](const View::Trait&) { return found = true; });
  return found;
}

// The unit's own traits come first, then the property values in turn, each searched the same way.
// The first hit ends the search at all levels.
bool HasTraitAnywhere(const View::Unit& unit, const Title& name) {
  if (HasTrait(unit, name)) return true;
  bool found = false;
  if (const View::CompositeValue* composite = AsComposite(unit)) {
    ForEach(*composite, [&](const View::Property& property) {
      return found = HasTraitAnywhere(property.GetValue(), name);
    });
  }
  return found;
}

bool HasTraitWithValue(const View::Unit& unit, const Title& name, const View::Unit& value) {
  bool found = false;
  // Goes on past traits that have the name but another value, so a match may be the second or
  // third of that name.
  Find(unit.GetTraits(), name,
       [&](const View::Trait& trait) { return found = AreValuesEqual(trait.GetValue(), value); });
  return found;
}

bool HasTraitWithValue(const View::Unit& unit, const Title& name, const Common::String& text) {
  // The temporary unit lives until the end of the full expression, which is long enough for the
  // comparison.
  return HasTraitWithValue(unit, name, *GetInMemoryUnitFactory().CreateString(text));
}

const View::Unit& GetUniqueTraitByName(const View::Unit& unit, const Title& name) {
  UniqueTraitFinder finder;
  unit.GetTraits().Find(name, finder);
  if (finder.value == nullptr) {
    throw ModuleError(
        Common::Error(kTraitNotFound, FormatMessage(TraitNotFoundKey, name.GetText())));
  }
  return *finder.value;
}

bool PropertyHasTrait(const View::CompositeValue& composite, const Title& property,
                      const Title& trait) {
  // A missing property throws; it does not count as one without the trait.
  return HasTrait(GetProperty(composite, property).GetValue(), trait);
}

bool IsEmptyDiff(const View::Unit& unit) { return HasTrait(unit, kEmptyDiffTrait); }

bool IsSearchable(const View::Unit& unit) {
  return IsArray(unit) && HasTrait(unit, kSearchableTrait);
}

void AddTrait(Construction::Unit& unit, Construction::TraitPtr trait) {
  unit.GetTraits().Add(std::move(trait));
}

void AddTrait(Construction::Unit& unit, const Title& name, Construction::UnitPtr value,
              const Construction::UnitFactory& factory) {
  AddTrait(unit, factory.CreateTrait(name, std::move(value)));
}

void AddTrait(Construction::Unit& unit, const Title& name,
              const Construction::UnitFactory& factory) {
  AddTrait(unit, name, factory.CreateNil(), factory);
}

void AddTraitToProperty(Construction::Unit& unit, const Title& property, const Title& trait,
                        const Construction::UnitFactory& factory) {
  // Uses the lookup that gives null, not GetPropertyValue, so that the error carries the line tag
  // made here.
  Construction::Property* const found = FindPropertyValue(unit, property);
  if (found == nullptr) {
    throw MakeModuleError(kPropertyNotFound, FormatMessage(PropertyNotFoundKey, property.GetText()),
                          Common::LineTag::Here(__builtin_FILE(), "Visit"));
  }
  AddTrait(found->GetValue(), trait, factory);
}

std::uint32_t RemoveTrait(Construction::Unit& unit, const Title& name) {
  return unit.GetTraits().Remove(name);
}

std::uint32_t RemoveTraitRecursively(Construction::Unit& unit, const Title& name) {
  TraitRemover remover(name);
  remover.Process(unit);
  return remover.Count();
}

void ApplyTraits(const View::Unit& source, Construction::Unit& target,
                 const Construction::UnitFactory& factory) {
  // Adds while the source's traits are being walked. With source and target the same unit, the
  // list would change under the loop. Traits that the target already has are not looked for.
  ForEach(source.GetTraits(),
          [&](const View::Trait& trait) { AddTraitCopy(target, trait, factory); });
}

void ApplyMissingTraits(const View::Unit& source, Construction::Unit& target,
                        const Construction::UnitFactory& factory) {
  ForEach(source.GetTraits(), [&](const View::Trait& trait) {
    // Name and value must both match for a trait to be skipped. If the source has Flag = 1 and
    // Flag = 2 and the target has Flag = 1, just Flag = 2 is copied. The target is asked anew for
    // each trait, so those added earlier in the loop count as well.
    if (HasTraitWithValue(target, trait.GetName(), trait.GetValue())) return;
    AddTraitCopy(target, trait, factory);
  });
}

}  // namespace Por::Util
