// The layer of the unit interfaces that can change everything. A container owns what it is given;
// a null unit, property or trait throws kNullItem and changes nothing.
//
// Not thread-safe: while one thread changes a tree through these interfaces, no other may read or
// change it.
#pragma once

#include <memory>

#include "por/model/modification.h"

namespace Por::Construction {

class Unit;
class Property;

using UnitPtr = std::unique_ptr<Unit>;
using PropertyPtr = std::unique_ptr<Property>;
using TraitPtr = std::unique_ptr<View::Trait>;

class Traits : public Modification::Traits {
 public:
  // Drops the trait when one of the same name and an equal value is there.
  virtual void Add(TraitPtr trait) = 0;
  // Removes every trait of that name and tells how many there were.
  virtual std::uint32_t Remove(const Title& name) = 0;
};

class NilValue : public Modification::NilValue {};

template <typename T>
class ScalarValue : public Modification::ScalarValue<T> {};

template <typename T>
class ComplexValue : public Modification::ComplexValue<T> {};

class ArrayValue : public Modification::ArrayValue {
 public:
  using Item = Unit;
  using Modification::ArrayValue::ForEach;
  using Modification::ArrayValue::GetAt;
  using Modification::ArrayValue::GetFirst;
  using Modification::ArrayValue::GetLast;
  using Modification::ArrayValue::Insert;
  using Modification::ArrayValue::PushBack;
  using Modification::ArrayValue::PushFront;

  // The index may equal the size. On failure the unit stays with the caller.
  virtual void Insert(std::uint64_t index, UnitPtr&& unit) = 0;
  virtual void GetFirst(ItemProcessor<Unit>& processor) = 0;
  virtual void GetLast(ItemProcessor<Unit>& processor) = 0;
  virtual void PushBack(UnitPtr unit) = 0;
  virtual void PushFront(UnitPtr unit) = 0;
  virtual void GetAt(std::uint64_t index, ItemProcessor<Unit>& processor) = 0;
  virtual void ForEach(ItemProcessor<Unit>& processor) = 0;
};

class CompositeValue : public Modification::CompositeValue {
 public:
  using Item = Property;
  using Modification::CompositeValue::Find;
  using Modification::CompositeValue::ForEach;
  using Modification::CompositeValue::GetIterator;

  virtual void ForEach(ItemProcessor<Property>& processor) = 0;
  virtual bool Find(const Title& name, ItemProcessor<Property>& processor) = 0;
  // Replaces the property of the same name.
  virtual void Set(PropertyPtr property) = 0;
  // Does nothing when there is no such property.
  virtual void Remove(const Title& name) = 0;
  virtual PropertyIterator<Property> GetIterator() = 0;
};

struct Layer {
  using Unit = Construction::Unit;
  using Property = Construction::Property;
  using Nil = NilValue;
  template <typename T>
  using Scalar = ScalarValue<T>;
  template <typename T>
  using Complex = ComplexValue<T>;
  using Array = ArrayValue;
  using Composite = CompositeValue;
};

using UnitBuilder = UnitVisitor<Layer>;

class Unit : public Modification::Unit {
 public:
  using Modification::Unit::Accept;
  using Modification::Unit::GetTraits;

  virtual void Accept(UnitBuilder& builder) = 0;
  virtual Traits& GetTraits() = 0;
};

class Property : public Modification::Property {
 public:
  using Modification::Property::GetValue;
  Unit& GetValue() override = 0;
};

}  // namespace Por::Construction
