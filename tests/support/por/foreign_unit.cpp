/*
 * Copies a tree of units so that each node, trait values included, is wrapped in a class that is
 * not the library's own. The wrapper answers reads of composites and traits itself, enumerating
 * them backwards, and passes other reads and all writes to the in-memory unit that it owns. The
 * copy grows from the leaves up: children are wrapped before they are handed to their parent, and
 * a node is wrapped last, when its members and traits are in place.
 */
#include "tests/support/por/foreign_unit.h"

#include <vector>

#include "por/ops/arrays.h"
#include "por/ops/copy.h"
#include "por/ops/properties.h"
#include "por/ops/traits.h"

namespace Testing {
namespace {

using namespace Por;

// Gathers pointers first, as the container is only walked forwards, so it must not change until
// the loop ends. A true result from Process stops the walk, as it does not reach the next pop.
template <typename Container, typename Item>
void ForEachBackwards(const Container& container, ItemProcessor<Item>& processor) {
  std::vector<Item*> items;
  Por::ForEach(container, [&items](Item& item) { items.push_back(&item); });
  while (!items.empty() && !processor.Process(*items.back())) items.pop_back();
}

class ForeignUnit final : public Construction::Unit, View::CompositeValue, View::Traits {
 public:
  explicit ForeignUnit(Construction::UnitPtr storage) : storage_(std::move(storage)) {}

  // Only a composite presents the wrapper as its value; arrays and scalars show the stored value
  // directly.
  void Accept(View::UnitReader& reader) const override {
    Util::IsComposite(Stored()) ? reader.Visit(*this) : Stored().Accept(reader);
  }
  void Accept(Modification::UnitWriter& writer) override { storage_->Accept(writer); }
  void Accept(Construction::UnitBuilder& builder) override { storage_->Accept(builder); }
  const View::Traits& GetTraits() const override { return *this; }
  // Overloads are chosen by constness: through a mutable unit the stored traits appear in their
  // own order.
  Construction::Traits& GetTraits() override { return storage_->GetTraits(); }

 private:
  void ForEach(ItemProcessor<const View::Property>& processor) const override {
    ForEachBackwards(AccessComposite(Stored()), processor);
  }
  bool Find(const Title& name, ItemProcessor<const View::Property>& processor) const override {
    return AccessComposite(Stored()).Find(name, processor);
  }
  PropertyIterator<const View::Property> GetIterator() const override {
    return AccessComposite(Stored()).GetIterator();
  }
  void ForEach(ItemProcessor<const View::Trait>& processor) const override {
    ForEachBackwards(Stored().GetTraits(), processor);
  }
  void Find(const Title& name, ItemProcessor<const View::Trait>& processor) const override {
    Stored().GetTraits().Find(name, processor);
  }

  const View::Unit& Stored() const { return *storage_; }

  Construction::UnitPtr storage_;
};

}  // namespace

Construction::UnitPtr MakeForeignCopy(const View::Unit& source) {
  const Construction::UnitFactory& factory = GetInMemoryUnitFactory();
  Construction::UnitPtr copy;
  if (const View::ArrayValue* array = AsArray(source)) {
    copy = factory.CreateArray();
    ForEach(*array, [&](const View::Unit& unit) { AddUnitToArray(*copy, MakeForeignCopy(unit)); });
  } else if (const View::CompositeValue* composite = AsComposite(source)) {
    copy = factory.CreateComposite();
    ForEach(*composite, [&](const View::Property& property) {
      Util::AddProperty(*copy, property.GetName(), MakeForeignCopy(property.GetValue()), factory);
    });
  } else {
    copy = Util::CopyUnitValue(source, factory);
  }
  ForEach(source.GetTraits(), [&](const View::Trait& trait) {
    Util::AddTrait(*copy, trait.GetName(), MakeForeignCopy(trait.GetValue()), factory);
  });
  return std::make_unique<ForeignUnit>(std::move(copy));
}

}  // namespace Testing
