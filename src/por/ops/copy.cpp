#include "por/ops/copy.h"

#include "por/model/cast.h"
#include "por/ops/traits.h"

namespace Por::Util {

using Construction::UnitFactory;
using Construction::UnitPtr;

UnitPtr CopyUnit(const View::Unit& source, const UnitFactory& factory) {
  UnitPtr copy = CopyUnitValue(source, factory);
  ApplyTraits(source, *copy, factory);
  return copy;
}

UnitPtr CopyUnitValue(const View::Unit& source, const UnitFactory& factory) {
  UnitPtr copy = Visit(
      source,
      Overloaded{
          [&](const View::NilValue& value) { return CopyNilValue(value, factory); },
          [&](const View::ArrayValue& value) { return CopyArrayValue(value, factory); },
          [&](const View::CompositeValue& value) { return CopyCompositeValue(value, factory); },
          [&](const PlainValue auto& value) { return factory.Create(value.Get()); }});
  if (!copy) Detail::ThrowTypeMismatch();
  return copy;
}

UnitPtr CopyNilValue(const View::NilValue&, const UnitFactory& factory) {
  return factory.CreateNil();
}

UnitPtr CopyArrayValue(const View::ArrayValue& source, const UnitFactory& factory) {
  UnitPtr copy = factory.CreateArray();
  Construction::ArrayValue& elements = AccessArray(*copy);
  ForEach(source,
          [&](const View::Unit& element) { elements.PushBack(CopyUnit(element, factory)); });
  return copy;
}

UnitPtr CopyCompositeValue(const View::CompositeValue& source, const UnitFactory& factory) {
  UnitPtr copy = factory.CreateComposite();
  Construction::CompositeValue& properties = AccessComposite(*copy);
  ForEach(source, [&](const View::Property& property) {
    properties.Set(
        factory.CreateProperty(property.GetName(), CopyUnit(property.GetValue(), factory)));
  });
  return copy;
}

UnitPtr CopyCompositeOrCreateEmpty(const View::Unit* source, const UnitFactory& factory) {
  if (source == nullptr) return factory.CreateComposite();
  if (!IsComposite(*source)) Detail::ThrowTypeMismatch(Kind::Composite, GetValueTypeIndex(*source));
  return CopyUnit(*source, factory);
}

}  // namespace Por::Util
