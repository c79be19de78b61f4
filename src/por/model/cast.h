// A unit's kind, and its value when it has a given kind. Results point into the unit and belong to
// the layer of the argument.
#pragma once

#include "por/model/visitors.h"

namespace Por {
namespace Util {

Kind GetValueTypeIndex(const View::Unit& unit);

inline bool IsArray(const View::Unit& unit) { return GetValueTypeIndex(unit) == Kind::Array; }
inline bool IsComposite(const View::Unit& unit) {
  return GetValueTypeIndex(unit) == Kind::Composite;
}
inline bool HaveSameValueType(const View::Unit& a, const View::Unit& b) {
  return GetValueTypeIndex(a) == GetValueTypeIndex(b);
}

namespace Detail {

template <typename Layer, typename Value>
Value* CastValue(typename Layer::Unit& unit) {
  UnitValueCastVisitor<Value, NullVisitor<Layer>> visitor;
  unit.Accept(visitor);
  return visitor.Get();
}

}  // namespace Detail
}  // namespace Util

// These give null for a unit of another kind: `if (auto* port = AsValue<DWord>(unit)) port->Get()`.
template <PlainType T, typename Unit>
auto* AsValue(Unit& unit) {
  return Util::Detail::CastValue<LayerOf<Unit>, ValueOf<LayerOf<Unit>, T>>(unit);
}

template <typename Unit>
auto* AsArray(Unit& unit) {
  return Util::Detail::CastValue<LayerOf<Unit>, typename LayerOf<Unit>::Array>(unit);
}

template <typename Unit>
auto* AsComposite(Unit& unit) {
  return Util::Detail::CastValue<LayerOf<Unit>, typename LayerOf<Unit>::Composite>(unit);
}

// These throw kTypeMismatch for a unit of another kind.
const View::ArrayValue& AccessArray(const View::Unit& unit);
Construction::ArrayValue& AccessArray(Construction::Unit& unit);
const View::CompositeValue& AccessComposite(const View::Unit& unit);
Construction::CompositeValue& AccessComposite(Construction::Unit& unit);

}  // namespace Por
