// The extensions of writers and readers that take a unit as it is. Ask a plain one for them with
// Common::DynamicCast.
#pragma once

#include <memory>

#include "por/model/factory.h"
#include "por/serialize/serializer.h"

namespace Por::Serialization {

// Like the plain writers and readers, one thread at a time.
class PorAwareSerializer : public ::Serialization::Serializer {
 public:
  // Writes a deep copy. The unit may be null.
  virtual void WriteUnit(const ::Serialization::SubjectInfo& subject, const View::Unit* unit) = 0;
};

class PorAwareDeserializer : public ::Serialization::Deserializer {
 public:
  // Gives a deep copy, or null where null was written.
  virtual void ReadUnit(const ::Serialization::SubjectInfo& subject,
                        Construction::UnitPtr& unit) = 0;
  virtual const Construction::UnitFactory& GetUnitFactory() const = 0;
};

// Replace `unit` by the unit of the reader's current subject, which may be null. For a reader that
// is not Por-aware, that is the boolean "is_empty" and, when it is false, the route in "value".
void LoadUnit(::Serialization::Deserializer& reader, Construction::UnitPtr& unit);
void LoadSharedUnit(::Serialization::Deserializer& reader,
                    std::shared_ptr<Construction::Unit>& unit);

}  // namespace Por::Serialization
