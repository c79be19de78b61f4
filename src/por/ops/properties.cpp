/*
 * Finds, adds and removes the properties of composites, for read-only and for changeable trees.
 * The overloads build on each other: those for a unit first get its composite through
 * AccessComposite, the lookups end in FindIn, and the Get functions pass the pointer found through
 * CheckPropertyValidity, which turns null into an exception. The adding functions likewise end in
 * the one that takes a finished property.
 */
#include "por/ops/properties.h"

#include "por/messages.h"
#include "por/model/module_error.h"
#include "por/ops/copy.h"

namespace Por::Util {
namespace {

// One body for both trees: ItemOf gives a const property for a View composite and a changeable one
// for a Construction composite. The result stays null if Find never calls the function.
template <typename Composite>
ItemOf<Composite>* FindIn(Composite& composite, const Title& name) {
  ItemOf<Composite>* found = nullptr;
  Find(composite, name, [&found](ItemOf<Composite>& property) { found = &property; });
  return found;
}

}  // namespace

const View::Property* FindProperty(const View::CompositeValue& composite, const Title& name) {
  return FindIn(composite, name);
}

Construction::Property* FindProperty(Construction::CompositeValue& composite, const Title& name) {
  return FindIn(composite, name);
}

const View::Property* FindPropertyValue(const View::Unit& unit, const Title& name) {
  return FindProperty(AccessComposite(unit), name);
}

Construction::Property* FindPropertyValue(Construction::Unit& unit, const Title& name) {
  return FindProperty(AccessComposite(unit), name);
}

bool HasProperty(const View::CompositeValue& composite, const Title& name) {
  return FindProperty(composite, name) != nullptr;
}

// A unit that is no composite throws here too; it does not give false.
bool HasProperty(const View::Unit& unit, const Title& name) {
  return HasProperty(AccessComposite(unit), name);
}

// The name serves the error text alone; it is not compared with the property's own.
const View::Property& CheckPropertyValidity(const View::Property* property, const Title& name) {
  if (property == nullptr) {
    throw MakeModuleError(kPropertyNotFound, FormatMessage(PropertyNotFoundKey, name.GetText()));
  }
  return *property;
}

Construction::Property& CheckPropertyValidity(Construction::Property* property, const Title& name) {
  // The cast picks the const overload, which does the check and throws. Without it this function
  // would call itself without end. Returning the original pointer's target then needs no
  // const_cast.
  CheckPropertyValidity(static_cast<const View::Property*>(property), name);
  return *property;
}

const View::Property& GetProperty(const View::CompositeValue& composite, const Title& name) {
  return CheckPropertyValidity(FindProperty(composite, name), name);
}

// Gives the property itself; its value is one GetValue further.
const View::Property& GetPropertyValue(const View::Unit& unit, const Title& name) {
  return CheckPropertyValidity(FindPropertyValue(unit, name), name);
}

Construction::Property& GetPropertyValue(Construction::Unit& unit, const Title& name) {
  return CheckPropertyValidity(FindPropertyValue(unit, name), name);
}

void AddProperty(Construction::Unit& unit, Construction::PropertyPtr property) {
  AccessComposite(unit).Set(std::move(property));
}

void AddProperty(Construction::Unit& unit, const Title& name, Construction::UnitPtr value,
                 const Construction::UnitFactory& factory) {
  AddProperty(unit, factory.CreateProperty(name, std::move(value)));
}

void AddPropertyCopy(Construction::Unit& unit, const Title& name, const View::Unit& value,
                     const Construction::UnitFactory& factory) {
  // The copy is complete before the composite is changed, so the value may even come from the
  // property that is about to be replaced.
  AddProperty(unit, name, CopyUnit(value, factory), factory);
}

void DeleteProperty(Construction::Unit& unit, const Title& name) {
  AccessComposite(unit).Remove(name);
}

void EnumerateProperties(Construction::Unit& unit,
                         ItemProcessor<Construction::Property>& processor) {
  if (Construction::CompositeValue* composite = AsComposite(unit)) composite->ForEach(processor);
}

}  // namespace Por::Util
