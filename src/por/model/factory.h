#pragma once

#include <memory>
#include <tuple>

#include "por/model/construction.h"

namespace Por {
namespace Construction {

// Makes units without traits; never null. Thread-safe.
class UnitFactory : Common::NonCopyable {
 public:
  virtual ~UnitFactory() = default;

  virtual UnitPtr CreateNil() const = 0;
  virtual UnitPtr CreateBoolean(bool value) const = 0;
  virtual UnitPtr CreateByte(Byte value) const = 0;
  virtual UnitPtr CreateSByte(SByte value) const = 0;
  virtual UnitPtr CreateWord(Word value) const = 0;
  virtual UnitPtr CreateSWord(SWord value) const = 0;
  virtual UnitPtr CreateDWord(DWord value) const = 0;
  virtual UnitPtr CreateSDWord(SDWord value) const = 0;
  virtual UnitPtr CreateQWord(QWord value) const = 0;
  virtual UnitPtr CreateSQWord(SQWord value) const = 0;
  virtual UnitPtr CreateDouble(double value) const = 0;
  virtual UnitPtr CreateBlob(const Blob& value) const = 0;
  virtual UnitPtr CreateGuid(const Common::Guid& value) const = 0;
  virtual UnitPtr CreateString(const Common::String& value) const = 0;
  virtual UnitPtr CreateError(const Common::Error& value) const = 0;
  virtual UnitPtr CreateArray() const = 0;
  virtual UnitPtr CreateComposite() const = 0;
  // These two throw kNullItem for a null value.
  virtual TraitPtr CreateTrait(const Title& name, UnitPtr value) const = 0;
  virtual PropertyPtr CreateProperty(const Title& name, UnitPtr value) const = 0;

  // The operation above that takes a T.
  template <PlainType T>
  UnitPtr Create(const T& value) const {
    using Self = UnitFactory;
    constexpr std::tuple kByKind{&Self::CreateNil,    &Self::CreateBoolean, &Self::CreateByte,
                                 &Self::CreateSByte,  &Self::CreateWord,    &Self::CreateSWord,
                                 &Self::CreateDWord,  &Self::CreateSDWord,  &Self::CreateQWord,
                                 &Self::CreateSQWord, &Self::CreateDouble,  &Self::CreateBlob,
                                 &Self::CreateGuid,   &Self::CreateString,  &Self::CreateError};
    constexpr auto kCreate = std::get<static_cast<std::size_t>(kKindOf<StoredType<T>>)>(kByKind);
    return (this->*kCreate)(value);
  }
};

// A factory of this library's own units, which keep their properties sorted by name and their
// traits by name and value. The units do not depend on the factory.
std::unique_ptr<UnitFactory> CreateInMemoryUnitFactory();

}  // namespace Construction

// The process-wide factory of that sort. Usable during static initialisation and at exit.
const Construction::UnitFactory& GetInMemoryUnitFactory();

}  // namespace Por
