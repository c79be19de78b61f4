// Building a tree by a flat sequence of calls:
//
//   MakeUnitBuilder(factory).Composite()
//       .Property("Port").DWord(443).End()
//       .Property("Flags").Array().Boolean(true).End().Boolean(false).End().End()
//       .Trait("Is").String(u"Server").End()
//       .End().Release();
//
// A unit is its value, then its properties or elements and its traits, then End. Array and
// Composite are values like any other and need no End of their own.
#pragma once

#include <memory>
#include <utility>

#include "por/model/factory.h"

namespace Por::Util {

// Used by one thread at a time, and discarded after an error.
class UnitBuilder : Common::NonCopyable {
 public:
  virtual ~UnitBuilder() = default;
  virtual void Nil() = 0;
  virtual void Boolean(bool value) = 0;
  virtual void Byte(Por::Byte value) = 0;
  virtual void SByte(Por::SByte value) = 0;
  virtual void Word(Por::Word value) = 0;
  virtual void SWord(Por::SWord value) = 0;
  virtual void DWord(Por::DWord value) = 0;
  virtual void SDWord(Por::SDWord value) = 0;
  virtual void QWord(Por::QWord value) = 0;
  virtual void SQWord(Por::SQWord value) = 0;
  virtual void Double(double value) = 0;
  virtual void Blob(const Por::Blob& value) = 0;
  virtual void Guid(const Common::Guid& value) = 0;
  virtual void String(const Common::String& value) = 0;
  virtual void Error(const Common::Error& value) = 0;
  virtual void Array() = 0;
  virtual void Composite() = 0;
  virtual void Property(const Title& name) = 0;
  virtual void Trait(const Title& name) = 0;
  virtual void End() = 0;
  // The outermost unit that was ended last; null when there is none since the last call.
  virtual Construction::UnitPtr Release() = 0;
};

// Drives a builder by chained calls. Copies share the builder.
class UnitBuilderRef {
 public:
  UnitBuilderRef(std::shared_ptr<UnitBuilder> builder, const Construction::UnitFactory& factory)
      : builder_(std::move(builder)), factory_(&factory) {}

  UnitBuilderRef Nil() const { return Call(&UnitBuilder::Nil); }
  UnitBuilderRef Boolean(bool value) const { return Call(&UnitBuilder::Boolean, value); }
  UnitBuilderRef Byte(Por::Byte value) const { return Call(&UnitBuilder::Byte, value); }
  UnitBuilderRef SByte(Por::SByte value) const { return Call(&UnitBuilder::SByte, value); }
  UnitBuilderRef Word(Por::Word value) const { return Call(&UnitBuilder::Word, value); }
  UnitBuilderRef SWord(Por::SWord value) const { return Call(&UnitBuilder::SWord, value); }
  UnitBuilderRef DWord(Por::DWord value) const { return Call(&UnitBuilder::DWord, value); }
  UnitBuilderRef SDWord(Por::SDWord value) const { return Call(&UnitBuilder::SDWord, value); }
  UnitBuilderRef QWord(Por::QWord value) const { return Call(&UnitBuilder::QWord, value); }
  UnitBuilderRef SQWord(Por::SQWord value) const { return Call(&UnitBuilder::SQWord, value); }
  UnitBuilderRef Double(double value) const { return Call(&UnitBuilder::Double, value); }
  UnitBuilderRef Blob(const Por::Blob& value) const { return Call(&UnitBuilder::Blob, value); }
  UnitBuilderRef Guid(const Common::Guid& value) const { return Call(&UnitBuilder::Guid, value); }
  UnitBuilderRef String(const Common::String& value = {}) const {
    return Call(&UnitBuilder::String, value);
  }
  UnitBuilderRef Error(const Common::Error& value) const {
    return Call(&UnitBuilder::Error, value);
  }
  UnitBuilderRef Array() const { return Call(&UnitBuilder::Array); }
  UnitBuilderRef Composite() const { return Call(&UnitBuilder::Composite); }
  UnitBuilderRef Property(const Title& name) const { return Call(&UnitBuilder::Property, name); }
  UnitBuilderRef Trait(const Title& name) const { return Call(&UnitBuilder::Trait, name); }
  UnitBuilderRef End() const { return Call(&UnitBuilder::End); }
  Construction::UnitPtr Release() const { return builder_->Release(); }

  // Gives the unit's value, contents and traits, but not its End.
  UnitBuilderRef Unit(const View::Unit& unit) const;
  // Gives the zero, empty or success value of the kind.
  UnitBuilderRef DefaultOf(Kind kind) const;

  const Construction::UnitFactory& GetFactory() const { return *factory_; }

 private:
  UnitBuilderRef Call(auto operation, const auto&... arguments) const {
    (*builder_.*operation)(arguments...);
    return *this;
  }

  std::shared_ptr<UnitBuilder> builder_;
  const Construction::UnitFactory* factory_;
};

// Over a new UnitAccumulator.
UnitBuilderRef MakeUnitBuilder(const Construction::UnitFactory& factory);

// Some steps of building, which return the builder that they were given.
using BuilderFunction = UnitBuilderRef (*)(UnitBuilderRef builder);

}  // namespace Por::Util

namespace Por {

// Runs the steps on a copy of the handle, which shares the builder.
inline Util::UnitBuilderRef InvokeWithCopy(const Util::UnitBuilderRef& builder,
                                           Util::BuilderFunction steps) {
  return steps(builder);
}

}  // namespace Por
