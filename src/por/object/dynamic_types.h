// The data classes by their type names. Filled while the module is loaded and only read afterwards;
// nothing locks.
#pragma once

#include "por/builder/unit_builder.h"

namespace Por {

// The creator writes the type's traits and properties into an open composite. The last
// registration of a name wins.
void RegisterDynamicType(const Common::String& typeName, Util::BuilderFunction creator);

// The default unit of the type; null for an unknown name.
Construction::UnitPtr CreateDynamicType(Common::StringView typeName,
                                        const Construction::UnitFactory& factory);

// The composite that the creator fills.
Construction::UnitPtr BuildComposite(Util::BuilderFunction creator,
                                     const Construction::UnitFactory& factory);

}  // namespace Por
