// Finding and changing the properties of a composite. Results point into the tree. Where nothing
// else is said, a unit that is no composite throws kTypeMismatch.
#pragma once

#include "por/model/cast.h"
#include "por/model/factory.h"

namespace Por::Util {

// Null when there is no such property.
const View::Property* FindProperty(const View::CompositeValue& composite, const Title& name);
Construction::Property* FindProperty(Construction::CompositeValue& composite, const Title& name);
const View::Property* FindPropertyValue(const View::Unit& unit, const Title& name);
Construction::Property* FindPropertyValue(Construction::Unit& unit, const Title& name);

bool HasProperty(const View::CompositeValue& composite, const Title& name);
bool HasProperty(const View::Unit& unit, const Title& name);

// These throw kPropertyNotFound in place of null.
const View::Property& CheckPropertyValidity(const View::Property* property, const Title& name);
Construction::Property& CheckPropertyValidity(Construction::Property* property, const Title& name);
const View::Property& GetProperty(const View::CompositeValue& composite, const Title& name);
const View::Property& GetPropertyValue(const View::Unit& unit, const Title& name);
Construction::Property& GetPropertyValue(Construction::Unit& unit, const Title& name);

// These replace a property of the same name.
void AddProperty(Construction::Unit& unit, Construction::PropertyPtr property);
void AddProperty(Construction::Unit& unit, const Title& name, Construction::UnitPtr value,
                 const Construction::UnitFactory& factory);
void AddPropertyCopy(Construction::Unit& unit, const Title& name, const View::Unit& value,
                     const Construction::UnitFactory& factory);

// A property that is not there is no error.
void DeleteProperty(Construction::Unit& unit, const Title& name);

// Does nothing for a unit that is no composite.
void EnumerateProperties(Construction::Unit& unit,
                         ItemProcessor<Construction::Property>& processor);

}  // namespace Por::Util
