// Visitors to derive from, overriding the visits that matter.
//
// Each visitor serves one visit at a time, on the thread that visits.
#pragma once

#include "por/model/type_mismatch.h"
#include "por/model/visit.h"

namespace Por {
namespace Util {

// Throws a plain Common::Error kTypeMismatch for whatever value it is given.
struct TypeMismatchThrowingVisitor {
  TypeMismatchThrowingVisitor(Kind expectedKind) : expected(expectedKind) {}
  template <typename Value>
  void operator()(Value&) const {
    throw Detail::MakeTypeMismatchError(expected, Value::kKind);
  }

  Kind expected;
};

namespace Detail {

struct IgnoreValue {
  void operator()(auto&) const {}
};

template <typename Operation>
struct ForwardToVisit {
  ForwardToVisit(Operation& target) : operation(target) {}
  void operator()(auto& value) const { operation.Visit(value); }

  Operation& operation;
};

// Does nothing for a `Value` and throws the type mismatch for the other kinds.
template <typename Layer, typename Value>
class SingleKindVisitor : public FunctionVisitor<Layer, TypeMismatchThrowingVisitor> {
  using Base = FunctionVisitor<Layer, TypeMismatchThrowingVisitor>;

 public:
  SingleKindVisitor() : Base(Value::kKind) {}

  using Base::Visit;
  void Visit(Value&) override {}
};

// Keeps the address of a `Value`; any other kind goes to `Base`.
template <typename Value, typename Base>
class UnitValueCastVisitor final : public Base {
 public:
  using Base::Visit;
  void Visit(Value& value) override { value_ = &value; }

  // Null until such a value was visited.
  Value* Get() const { return value_; }

 private:
  Value* value_ = nullptr;
};

template <typename Layer>
using NullVisitor = FunctionVisitor<Layer, IgnoreValue>;

template <typename Layer, typename Operation>
using UnitVisitorAdaptor = FunctionVisitor<Layer, ForwardToVisit<Operation>>;

}  // namespace Detail
}  // namespace Util

namespace View {
namespace Detail {

// Forwards every visit to the Visit of a borrowed object.
template <typename Operation>
using UnitVisitorAdaptor = Util::Detail::UnitVisitorAdaptor<Layer, Operation>;

}  // namespace Detail

using NullVisitor = Util::Detail::NullVisitor<Layer>;
using TypeMismatchThrowingVisitor = FunctionVisitor<Layer, Util::TypeMismatchThrowingVisitor>;
using ArrayVisitor = Util::Detail::SingleKindVisitor<Layer, const ArrayValue>;
using CompositeVisitor = Util::Detail::SingleKindVisitor<Layer, const CompositeValue>;
using DelegatingUnitReader = Detail::UnitVisitorAdaptor<UnitReader>;

class ForEachArrayElementVisitor : public ArrayVisitor {
 public:
  explicit ForEachArrayElementVisitor(ItemProcessor<const Unit>& processor)
      : processor_(processor) {}

  using ArrayVisitor::Visit;
  void Visit(const ArrayValue& array) override { array.ForEach(processor_); }

 private:
  ItemProcessor<const Unit>& processor_;
};

}  // namespace View

namespace Modification::Detail {

template <typename Operation>
using UnitVisitorAdaptor = Util::Detail::UnitVisitorAdaptor<Layer, Operation>;

}  // namespace Modification::Detail

namespace Construction {
namespace Detail {

template <typename Operation>
using UnitVisitorAdaptor = Util::Detail::UnitVisitorAdaptor<Layer, Operation>;

}  // namespace Detail

using NullVisitor = Util::Detail::NullVisitor<Layer>;
using TypeMismatchThrowingVisitor = FunctionVisitor<Layer, Util::TypeMismatchThrowingVisitor>;
using ArrayVisitor = Util::Detail::SingleKindVisitor<Layer, ArrayValue>;
using CompositeVisitor = Util::Detail::SingleKindVisitor<Layer, CompositeValue>;

}  // namespace Construction
}  // namespace Por
