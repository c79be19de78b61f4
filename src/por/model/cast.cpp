#include "por/model/cast.h"

namespace Por {
namespace {

template <typename Value>
Value& Expect(Value* value, const View::Unit& unit) {
  if (value == nullptr)
    Util::Detail::ThrowTypeMismatch(Value::kKind, Util::GetValueTypeIndex(unit));
  return *value;
}

}  // namespace

Kind Util::GetValueTypeIndex(const View::Unit& unit) {
  Kind kind = Kind::None;
  Visit(unit, [&kind]<typename Value>(const Value&) { kind = Value::kKind; });
  return kind;
}

const View::ArrayValue& AccessArray(const View::Unit& unit) { return Expect(AsArray(unit), unit); }

Construction::ArrayValue& AccessArray(Construction::Unit& unit) {
  return Expect(AsArray(unit), unit);
}

const View::CompositeValue& AccessComposite(const View::Unit& unit) {
  return Expect(AsComposite(unit), unit);
}

Construction::CompositeValue& AccessComposite(Construction::Unit& unit) {
  return Expect(AsComposite(unit), unit);
}

}  // namespace Por
