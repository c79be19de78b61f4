#include "por/object/plain_object.h"

#include <utility>

#include "por/model/module_error.h"
#include "por/model/views.h"
#include "por/object/messages.h"
#include "por/ops/copy.h"
#include "por/ops/properties.h"
#include "por/ops/traits.h"
#include "por/serialize/layout.h"
#include "por/serialize/to_unit.h"

namespace Por {
namespace {

Construction::Unit* FindAndClearNilMarker(Construction::Unit& composite, const Title& name) {
  Construction::Property* property = Util::FindPropertyValue(composite, name);
  if (property == nullptr) return nullptr;
  Util::RemoveTrait(property->GetValue(), kNilMarker);
  return &property->GetValue();
}

}  // namespace

void ClearNilMarker(Construction::Unit& composite, const Title& name) {
  FindAndClearNilMarker(composite, name);
}

void Util::ReplaceProperty(const View::Unit* value, Construction::Unit& composite,
                           const Title& name, const Construction::UnitFactory& factory) {
  Construction::UnitPtr copy =
      value != nullptr ? CopyUnit(*value, factory) : factory.CreateComposite();
  if (const View::Property* old = FindPropertyValue(composite, name)) {
    const View::ExcludeTraitUnit withoutEmpty(old->GetValue(), Serialization::kEmptyTrait);
    ApplyMissingTraits(View::ExcludeTraitUnit(withoutEmpty, ::Serialization::kPtrMarkSubject),
                       *copy, factory);
  }
  AddProperty(composite, name, std::move(copy), factory);
}

BaseObject::Context::Context(Construction::UnitPtr unit, const Construction::UnitFactory& factory,
                             ErrorHandler* handler)
    : root_(std::move(unit)), branch_(root_.get()), factory_(&factory), handler_(handler) {}

BaseObject::Context::Context(const View::Unit& unit, const Construction::UnitFactory& factory,
                             ErrorHandler* handler)
    : Context(Util::CopyUnit(unit, factory), factory, handler) {}

BaseObject::Context::Context(std::shared_ptr<Construction::Unit> root, Construction::Unit* branch,
                             const Construction::UnitFactory& factory, ErrorHandler* handler)
    : root_(std::move(root)), branch_(branch), factory_(&factory), handler_(handler) {}

BaseObject::BaseObject() = default;

BaseObject::BaseObject(const Context& context) : context_(context) {}

BaseObject::BaseObject(const BaseObject& other)
    : PlainObject(), CategoryHolder(), context_(other.context_), provider_(other.provider_) {}

BaseObject& BaseObject::operator=(const BaseObject& other) {
  context_ = other.context_;
  provider_ = other.provider_;
  return *this;
}

BaseObject::~BaseObject() = default;

const Construction::UnitFactory& BaseObject::Factory() const {
  if (context_.factory_ == nullptr) throw MakeModuleError(kInvalidAccess, ObjectWithoutFactoryKey);
  return *context_.factory_;
}

Construction::Unit& BaseObject::Branch() const {
  if (context_.branch_ == nullptr) throw MakeModuleError(kInvalidAccess, ObjectWithoutBranchKey);
  return *context_.branch_;
}

const std::shared_ptr<Construction::Unit>& BaseObject::Root() const {
  if (context_.root_ == nullptr) throw MakeModuleError(kInvalidAccess, ObjectWithoutRootKey);
  return context_.root_;
}

ErrorHandler& BaseObject::Handler() const {
  return context_.handler_ != nullptr ? *context_.handler_ : GetThrowingErrorHandler();
}

std::shared_ptr<Construction::Unit> BaseObject::GetBranchPtr() const { return {Root(), &Branch()}; }

Construction::UnitPtr BaseObject::CloneUnit() const {
  const Construction::UnitFactory& factory = Factory();
  return Util::CopyUnit(Branch(), factory);
}

const View::Unit& BaseObject::DefaultValue() const {
  if (provider_ == nullptr) throw Common::Error(kInvalidAccess, ObjectWithoutDefaultKey);
  return provider_();
}

bool BaseObject::HasValue(const ConstDataAccessor& field) {
  return field.IsValid() && !Util::HasTrait(field.GetUnit(), kNilMarker);
}

bool BaseObject::HasField(const Title& name) const {
  return HasValue(ConstDataAccessor(&Branch())[name]);
}

std::string BaseObject::GetText(const Title& name) const {
  return GetConverted(name, [this](const View::Unit& unit) {
    std::string text;
    Serialization::DeserializeFromUnit(unit, text, Factory());
    return text;
  });
}

void BaseObject::SetText(const Title& name, const std::string& text) {
  SetUntyped(name, Serialization::SerializeToUnit(text, Factory()).get());
}

std::shared_ptr<Construction::Unit> BaseObject::GetUntyped(const Title& name) const {
  return GetConverted(name,
                      [this](const View::Unit& unit) { return Util::CopyUnit(unit, Factory()); });
}

void BaseObject::SetChild(const Title& name, const PlainObject& child) {
  // First, as the child may be a view of this very field.
  ClearNilMarker(Branch(), name);
  PutField(name, child.CloneUnit());
}

void BaseObject::SetUntyped(const Title& name, const View::Unit* value) {
  ClearNilMarker(Branch(), name);
  Util::ReplaceProperty(value, Branch(), name, Factory());
}

Construction::Unit* BaseObject::TouchField(const Title& name) const {
  return FindAndClearNilMarker(Branch(), name);
}

Construction::Unit* BaseObject::FindField(const Title& name) const {
  Construction::Unit* unit = TouchField(name);
  if (unit == nullptr) Handler().PropertyNotFound(name);
  return unit;
}

Construction::Unit* BaseObject::FindField(const Title& name, Kind expected) const {
  Construction::Unit* unit = FindField(name);
  if (unit == nullptr) return nullptr;
  const Kind actual = Util::GetValueTypeIndex(*unit);
  if (actual == expected) return unit;
  Handler().PropertyTypeMismatch(name, expected, actual);
  return nullptr;
}

void BaseObject::PutField(const Title& name, Construction::UnitPtr value) {
  Util::AddProperty(Branch(), name, std::move(value), Factory());
}

}  // namespace Por
