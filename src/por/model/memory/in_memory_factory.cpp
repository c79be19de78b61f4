#include "common/error/flat_form.h"
#include "por/model/factory.h"
#include "por/model/memory/array_value_holder.h"
#include "por/model/memory/composite_value_holder.h"
#include "por/model/memory/object.h"
#include "por/model/memory/property_holder.h"
#include "por/model/memory/trait_holder.h"

namespace Por {
namespace Construction {
namespace {

template <typename ValueHolder>
UnitPtr Make(const auto&... value) {
  return std::make_unique<Object<ValueHolder>>(value...);
}

template <typename T>
UnitPtr MakeScalar(T value) {
  return Make<ScalarValueHolder<T>>(value);
}

template <typename T>
UnitPtr MakeComplex(const T& value) {
  return Make<ComplexValueHolder<T>>(value);
}

class InMemoryUnitFactory final : public UnitFactory {
 public:
  UnitPtr CreateNil() const override { return Make<NilValueHolder>(); }
  UnitPtr CreateBoolean(bool value) const override { return MakeScalar(value); }
  UnitPtr CreateByte(Byte value) const override { return MakeScalar(value); }
  UnitPtr CreateSByte(SByte value) const override { return MakeScalar(value); }
  UnitPtr CreateWord(Word value) const override { return MakeScalar(value); }
  UnitPtr CreateSWord(SWord value) const override { return MakeScalar(value); }
  UnitPtr CreateDWord(DWord value) const override { return MakeScalar(value); }
  UnitPtr CreateSDWord(SDWord value) const override { return MakeScalar(value); }
  UnitPtr CreateQWord(QWord value) const override { return MakeScalar(value); }
  UnitPtr CreateSQWord(SQWord value) const override { return MakeScalar(value); }
  UnitPtr CreateDouble(double value) const override { return MakeScalar(value); }
  UnitPtr CreateBlob(const Blob& value) const override { return MakeComplex(value); }
  UnitPtr CreateGuid(const Common::Guid& value) const override { return MakeComplex(value); }
  UnitPtr CreateString(const Common::String& value) const override { return MakeComplex(value); }

  // The chain is rebuilt, so that the unit does not depend on the module that made the records.
  UnitPtr CreateError(const Common::Error& value) const override {
    if (value.IsSuccess()) return MakeComplex(value);
    return MakeComplex(Common::DeserializeError(Common::SerializeErrorToBytes(value)));
  }

  UnitPtr CreateArray() const override { return Make<ArrayValueHolder>(); }
  UnitPtr CreateComposite() const override { return Make<CompositeValueHolder>(); }

  TraitPtr CreateTrait(const Title& name, UnitPtr value) const override {
    return std::make_unique<TraitHolder>(name, std::move(value));
  }
  PropertyPtr CreateProperty(const Title& name, UnitPtr value) const override {
    return std::make_unique<PropertyHolder>(name, std::move(value));
  }
};

// Never destroys its member, which owns nothing: other static objects may use it to the very end.
union ImmortalFactory {
  ImmortalFactory() : factory() {}
  ~ImmortalFactory() {}

  InMemoryUnitFactory factory;
};

}  // namespace

std::unique_ptr<UnitFactory> CreateInMemoryUnitFactory() {
  return std::make_unique<InMemoryUnitFactory>();
}

}  // namespace Construction

const Construction::UnitFactory& GetInMemoryUnitFactory() {
  static const Construction::ImmortalFactory kInstance;
  return kInstance.factory;
}

}  // namespace Por
