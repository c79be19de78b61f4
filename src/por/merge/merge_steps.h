// The steps of Merge, which call each other for the units below.
#pragma once

#include "por/model/factory.h"
#include "por/model/module_error.h"

namespace Por::Util {

// One level, without the wrapping of errors.
Construction::UnitPtr InternalMerge(const View::Unit& base, const View::Unit& diff,
                                    const Construction::UnitFactory& factory,
                                    bool requirePackedDiff = false);

// The results of these three have no traits. Unless both values are arrays or both composites, the
// difference's value replaces the base's.
Construction::UnitPtr MergeValues(const View::Unit& base, const View::Unit& diff,
                                  const Construction::UnitFactory& factory);
// The added elements, then those of the base whose value is not removed.
Construction::UnitPtr MergeArrayDiff(const View::ArrayValue& base, const View::ArrayValue& diff,
                                     const Construction::UnitFactory& factory);
Construction::UnitPtr MergeCompositeDiff(const View::CompositeValue& base,
                                         const View::CompositeValue& diff,
                                         const Construction::UnitFactory& factory);

void MergeTraits(const View::Unit& base, const View::Unit& diff, Construction::Unit& result,
                 const Construction::UnitFactory& factory);

// A deep copy without the unit's own traits of that name.
Construction::UnitPtr CopyWithoutMarker(const View::Unit& unit, const Title& marker,
                                        const Construction::UnitFactory& factory);

ModuleError MergeError(Common::LineTag where = Common::LineTag::Here());

}  // namespace Por::Util
