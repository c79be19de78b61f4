// Deep copies, made of the given factory's units only. Never null.
#pragma once

#include "por/model/factory.h"

namespace Por::Util {

Construction::UnitPtr CopyUnit(const View::Unit& source, const Construction::UnitFactory& factory);

// The results of these four have no traits; the units below them keep theirs.
Construction::UnitPtr CopyUnitValue(const View::Unit& source,
                                    const Construction::UnitFactory& factory);
Construction::UnitPtr CopyNilValue(const View::NilValue& source,
                                   const Construction::UnitFactory& factory);
Construction::UnitPtr CopyArrayValue(const View::ArrayValue& source,
                                     const Construction::UnitFactory& factory);
Construction::UnitPtr CopyCompositeValue(const View::CompositeValue& source,
                                         const Construction::UnitFactory& factory);

// An empty composite for null. Throws kTypeMismatch for a unit that is no composite.
Construction::UnitPtr CopyCompositeOrCreateEmpty(const View::Unit* source,
                                                 const Construction::UnitFactory& factory);

}  // namespace Por::Util
