// The in-memory unit. Only the factory names these classes; everything else uses the interfaces.
//
// These classes follow the rule of the tree they belong to: any number of threads may read it while
// no thread changes it.
#pragma once

#include <utility>

#include "por/model/memory/traits_holder.h"

namespace Por {

class NilValueHolder final : public Construction::NilValue {};

template <typename T>
class ScalarValueHolder final : public Construction::ScalarValue<T> {
 public:
  explicit ScalarValueHolder(T value) : value_(value) {}

  T Get() const override { return value_; }
  void Set(T value) override { value_ = value; }

 private:
  T value_;
};

template <typename T>
class ComplexValueHolder final : public Construction::ComplexValue<T> {
 public:
  explicit ComplexValueHolder(const T& value) : value_(value) {}

  const T& Get() const override { return value_; }
  void Set(const T& value) override { value_ = value; }

 private:
  T value_;
};

template <typename ValueHolder>
class Object final : public Construction::Unit {
 public:
  Object() = default;
  explicit Object(const auto& value) : value_(value) {}

  void Accept(View::UnitReader& reader) const override { reader.Visit(value_); }
  void Accept(Modification::UnitWriter& writer) override { writer.Visit(value_); }
  void Accept(Construction::UnitBuilder& builder) override { builder.Visit(value_); }
  const View::Traits& GetTraits() const override { return traits_; }
  Construction::Traits& GetTraits() override { return traits_; }

 private:
  ValueHolder value_;
  TraitsHolder traits_;
};

}  // namespace Por
