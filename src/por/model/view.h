// The read-only layer of the unit interfaces.
//
// A unit holds one value and a set of named traits, whose values are units again. Arrays hold
// units, composites hold named ones. The service and the views implement these interfaces too, so
// never cast to an implementation. Every value, item and trait set that an implementation shows
// stays valid for as long as the unit lives and is not changed.
//
// Nothing locks: a tree may be read by several threads while none changes it.
#pragma once

#include <cstdint>

#include "por/model/callbacks.h"
#include "por/model/title.h"

namespace Por::View {

class Unit;

class Property : Common::NonCopyable {
 public:
  virtual ~Property() = default;
  virtual const Title& GetName() const = 0;
  virtual const Unit& GetValue() const = 0;
};

// Never changed: remove it and add another.
class Trait : Common::NonCopyable {
 public:
  virtual ~Trait() = default;
  virtual const Title& GetName() const = 0;
  virtual const Unit& GetValue() const = 0;
};

// A name may occur several times, with different values.
class Traits : Common::NonCopyable {
 public:
  using ConstItem = const Trait;
  using Item = ConstItem;

  virtual ~Traits() = default;
  virtual void ForEach(ItemProcessor<const Trait>& processor) const = 0;
  virtual void Find(const Title& name, ItemProcessor<const Trait>& processor) const = 0;
};

class NilValue : Common::NonCopyable {
 public:
  static constexpr Kind kKind = Kind::Nil;

  virtual ~NilValue() = default;
};

// Boolean to double.
template <typename T>
class ScalarValue : Common::NonCopyable {
 public:
  using Type = T;
  static constexpr Kind kKind = kKindOf<T>;

  virtual ~ScalarValue() = default;
  virtual T Get() const = 0;
};

// Blob, GUID, string and error.
template <typename T>
class ComplexValue : Common::NonCopyable {
 public:
  using Type = T;
  static constexpr Kind kKind = kKindOf<T>;

  virtual ~ComplexValue() = default;
  virtual const T& Get() const = 0;
};

// In all layers, asking for an element that is not there throws kIndexOutOfRange.
class ArrayValue : Common::NonCopyable {
 public:
  using ConstItem = const Unit;
  using Item = ConstItem;
  static constexpr Kind kKind = Kind::Array;

  virtual ~ArrayValue() = default;
  virtual bool IsEmpty() const = 0;
  virtual std::uint64_t GetSize() const = 0;
  virtual void GetFirst(ItemProcessor<const Unit>& processor) const = 0;
  virtual void GetLast(ItemProcessor<const Unit>& processor) const = 0;
  virtual void GetAt(std::uint64_t index, ItemProcessor<const Unit>& processor) const = 0;
  virtual void ForEach(ItemProcessor<const Unit>& processor) const = 0;
};

// At most one property of a name. Their order is the implementation's choice.
class CompositeValue : Common::NonCopyable {
 public:
  using ConstItem = const Property;
  using Item = ConstItem;
  static constexpr Kind kKind = Kind::Composite;

  virtual ~CompositeValue() = default;
  virtual void ForEach(ItemProcessor<const Property>& processor) const = 0;
  // True when there is such a property, whatever the processor answers.
  virtual bool Find(const Title& name, ItemProcessor<const Property>& processor) const = 0;
  virtual PropertyIterator<const Property> GetIterator() const = 0;
};

// This layer's types, for code that is written once for all layers.
struct Layer {
  using Unit = const View::Unit;
  using Property = const View::Property;
  using Nil = const NilValue;
  template <typename T>
  using Scalar = const ScalarValue<T>;
  template <typename T>
  using Complex = const ComplexValue<T>;
  using Array = const ArrayValue;
  using Composite = const CompositeValue;
};

using UnitReader = UnitVisitor<Layer>;

class Unit : Common::NonCopyable {
 public:
  virtual ~Unit() = default;
  virtual void Accept(UnitReader& reader) const = 0;
  virtual const Traits& GetTraits() const = 0;
};

}  // namespace Por::View
