#pragma once

#include <memory>

#include "por/serialize/por_aware.h"

namespace Por::Serialization {

// A writer that builds one unit tree. It empties `result` at once, and fills it when the outermost
// subject ends or a value is written outside any subject. Both arguments must outlive the writer.
//
// A subject whose first content is a named value or an ordinary subject becomes a composite. One
// that begins with a nameless value, a container, a pointer or an optional adds no level: its last
// content is its unit. layout.h lists the traits that tell these apart.
//
// Misplaced content throws kSerializerFailed. A subject that failed to end stays open, and nothing
// is published any more. to_unit.h has the short way to write a whole object.
std::unique_ptr<PorAwareSerializer> CreatePORSerializer(const Construction::UnitFactory& factory,
                                                        Construction::UnitPtr& result);

}  // namespace Por::Serialization
