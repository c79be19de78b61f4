// One whole object or text into a unit, and back. The errors are those of the Por serializer and
// deserializer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "por/model/factory.h"
#include "por/serialize/serializer.h"

namespace Por::Serialization {

// The unit of what `write` writes inside the root subject. Never null: when a subject could not be
// ended, throws kSerializerFailed.
Construction::UnitPtr SerializeObject(
    std::uint64_t version, const ::Serialization::MetaInfoList& metaInfo,
    const Construction::UnitFactory& factory,
    const std::function<void(::Serialization::Serializer&)>& write);

// Calls `read` inside the root subject.
void DeserializeObject(const View::Unit& unit, const Construction::UnitFactory& factory,
                       const std::function<void(::Serialization::Deserializer&)>& read);

// A string unit without traits. The UTF-8 text ends at its first NUL in both directions.
Construction::UnitPtr SerializeToUnit(const std::string& text,
                                      const Construction::UnitFactory& factory);
void DeserializeFromUnit(const View::Unit& unit, std::string& text,
                         const Construction::UnitFactory& factory);

}  // namespace Por::Serialization
