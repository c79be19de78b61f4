// The layer of the unit interfaces that changes values in place and copies units into arrays.
// Properties and traits can be neither added nor removed through it.
//
// Not thread-safe: while one thread changes a tree through these interfaces, no other may read or
// change it.
#pragma once

#include "por/model/view.h"

namespace Por::Modification {

class Unit;

class Property : public View::Property {
 public:
  using View::Property::GetValue;
  virtual Unit& GetValue() = 0;
};

class Traits : public View::Traits {};

class NilValue : public View::NilValue {};

template <typename T>
class ScalarValue : public View::ScalarValue<T> {
 public:
  virtual void Set(T value) = 0;
};

template <typename T>
class ComplexValue : public View::ComplexValue<T> {
 public:
  virtual void Set(const T& value) = 0;
};

// What is inserted here is a deep copy of the given unit.
class ArrayValue : public View::ArrayValue {
 public:
  using Item = Unit;
  using View::ArrayValue::ForEach;
  using View::ArrayValue::GetAt;
  using View::ArrayValue::GetFirst;
  using View::ArrayValue::GetLast;

  virtual void Clear() = 0;
  // The index may equal the size.
  virtual void Insert(std::uint64_t index, const View::Unit& unit) = 0;
  virtual void Erase(std::uint64_t index) = 0;
  virtual void GetFirst(ItemProcessor<Unit>& processor) = 0;
  virtual void GetLast(ItemProcessor<Unit>& processor) = 0;
  virtual void PushBack(const View::Unit& unit) = 0;
  virtual void PushFront(const View::Unit& unit) = 0;
  // These two do nothing to an empty array.
  virtual void PopBack() = 0;
  virtual void PopFront() = 0;
  virtual void GetAt(std::uint64_t index, ItemProcessor<Unit>& processor) = 0;
  virtual void ForEach(ItemProcessor<Unit>& processor) = 0;
};

class CompositeValue : public View::CompositeValue {
 public:
  using Item = Property;
  using View::CompositeValue::Find;
  using View::CompositeValue::ForEach;

  virtual void ForEach(ItemProcessor<Property>& processor) = 0;
  virtual bool Find(const Title& name, ItemProcessor<Property>& processor) = 0;
};

struct Layer {
  using Unit = Modification::Unit;
  using Property = Modification::Property;
  using Nil = NilValue;
  template <typename T>
  using Scalar = ScalarValue<T>;
  template <typename T>
  using Complex = ComplexValue<T>;
  using Array = ArrayValue;
  using Composite = CompositeValue;
};

using UnitWriter = UnitVisitor<Layer>;

class Unit : public View::Unit {
 public:
  using View::Unit::Accept;
  virtual void Accept(UnitWriter& writer) = 0;
};

}  // namespace Por::Modification
