// Double dispatch over the values of two units.
//
// The resolvers run on the calling thread, within the call.
#pragma once

#include "por/model/visitors.h"

namespace Por::Util::BinaryValueOperation {

template <typename Operation, typename LeftValue>
struct RightResolver {
  void operator()(const auto& right) const { operation.Apply(left, right); }

  Operation& operation;
  LeftValue& left;
};

template <typename Operation>
struct LeftResolver {
  template <typename LeftValue>
  void operator()(LeftValue& left) const {
    Por::Visit(right, RightResolver<Operation, LeftValue>{operation, left});
  }

  Operation& operation;
  const View::Unit& right;
};

// Calls `operation.Apply(leftValue, rightValue)` with the interfaces of the two kinds. The right
// value is a View one; the left one is a Modification value when the left unit can be changed.
template <typename Operation>
void Dispatch(Operation& operation, const View::Unit& left, const View::Unit& right) {
  Por::Visit(left, LeftResolver<Operation>{operation, right});
}

template <typename Operation>
void Dispatch(Operation& operation, Modification::Unit& left, const View::Unit& right) {
  Por::Visit(left, LeftResolver<Operation>{operation, right});
}

}  // namespace Por::Util::BinaryValueOperation
