// Applies a one-level view at every depth: `UnitDecorator<HideTraitsUnit>(unit)` shows the whole
// tree without a single trait.
//
// The wrapper of an item is made when the item is first shown and lives as long as the top one, so
// pointers into the view are as good as pointers into a tree. Hence a view serves one thread, and
// the tree must stay unchanged while the view lives.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "por/model/visit.h"

namespace Por::View::RecursiveDecoration {

template <typename LevelView>
class UnitDecorator;

// The wrappers of one container's items.
template <typename Item, typename Decorator>
class DecoratedItems {
 public:
  const Item& Decorate(const Item& item) {
    std::unique_ptr<const Item>& decorator = decorators_[&item];
    if (!decorator) decorator = std::make_unique<Decorator>(item);
    return *decorator;
  }

 private:
  std::map<const Item*, std::unique_ptr<const Item>> decorators_;
};

template <typename Item, typename Decorator>
class ProcessorDecorator final : public ItemProcessor<const Item> {
 public:
  ProcessorDecorator(DecoratedItems<Item, Decorator>& items, ItemProcessor<const Item>& target)
      : items_(items), target_(target) {}

  bool Process(const Item& item) override { return target_.Process(items_.Decorate(item)); }

 private:
  DecoratedItems<Item, Decorator>& items_;
  ItemProcessor<const Item>& target_;
};

template <typename LevelView>
class ArrayValueDecorator final : public ArrayValue {
 public:
  explicit ArrayValueDecorator(const ArrayValue& array) : array_(array) {}

  bool IsEmpty() const override { return array_.IsEmpty(); }
  std::uint64_t GetSize() const override { return array_.GetSize(); }
  void GetFirst(ItemProcessor<const Unit>& processor) const override {
    ProcessorDecorator decorator(elements_, processor);
    array_.GetFirst(decorator);
  }
  void GetLast(ItemProcessor<const Unit>& processor) const override {
    ProcessorDecorator decorator(elements_, processor);
    array_.GetLast(decorator);
  }
  void GetAt(std::uint64_t index, ItemProcessor<const Unit>& processor) const override {
    ProcessorDecorator decorator(elements_, processor);
    array_.GetAt(index, decorator);
  }
  void ForEach(ItemProcessor<const Unit>& processor) const override {
    ProcessorDecorator decorator(elements_, processor);
    array_.ForEach(decorator);
  }

 private:
  const ArrayValue& array_;
  mutable DecoratedItems<Unit, UnitDecorator<LevelView>> elements_;
};

template <typename LevelView>
class PropertyDecorator final : public Property {
 public:
  explicit PropertyDecorator(const Property& property)
      : property_(property), value_(property.GetValue()) {}

  const Title& GetName() const override { return property_.GetName(); }
  const Unit& GetValue() const override { return value_; }

 private:
  const Property& property_;
  UnitDecorator<LevelView> value_;
};

template <typename LevelView>
class CompositeValueDecorator final : public CompositeValue {
 public:
  explicit CompositeValueDecorator(const CompositeValue& composite) : composite_(composite) {}

  void ForEach(ItemProcessor<const Property>& processor) const override {
    ProcessorDecorator decorator(properties_, processor);
    composite_.ForEach(decorator);
  }
  bool Find(const Title& name, ItemProcessor<const Property>& processor) const override {
    ProcessorDecorator decorator(properties_, processor);
    return composite_.Find(name, decorator);
  }
  PropertyIterator<const Property> GetIterator() const override {
    return PropertyIterator<const Property>(std::make_shared<Cursor>(*this));
  }

 private:
  class Cursor final : public PropertyIterator<const Property>::Cursor {
   public:
    explicit Cursor(const CompositeValueDecorator& owner)
        : owner_(owner), position_(owner.composite_.GetIterator()) {}

    const Property& GetCurrent() const override {
      return owner_.properties_.Decorate(position_.GetCurrent());
    }
    void Advance() override { position_.Advance(); }
    bool IsValid() const override { return position_.IsValid(); }

   private:
    const CompositeValueDecorator& owner_;
    PropertyIterator<const Property> position_;
  };

  const CompositeValue& composite_;
  mutable DecoratedItems<Property, PropertyDecorator<LevelView>> properties_;
};

template <typename LevelView>
class UnitDecorator final : public Unit {
 public:
  explicit UnitDecorator(const Unit& unit) : level_(unit) {}

  void Accept(UnitReader& reader) const override {
    const auto show = [&reader](auto& decorator, const auto& container) {
      reader.Visit(decorator ? *decorator : decorator.emplace(container));
    };
    Por::Visit(level_, Overloaded{[&](const ArrayValue& array) { show(array_, array); },
                                  [&](const CompositeValue& value) { show(composite_, value); },
                                  [&](const auto& value) { reader.Visit(value); }});
  }
  const Traits& GetTraits() const override { return level_.GetTraits(); }

 private:
  LevelView level_;
  mutable std::optional<ArrayValueDecorator<LevelView>> array_;
  mutable std::optional<CompositeValueDecorator<LevelView>> composite_;
};

}  // namespace Por::View::RecursiveDecoration
