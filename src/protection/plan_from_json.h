#pragma once

#include "por/handle/unit.h"

namespace Json {
class Value;
}

namespace Dori::Protection {

// The plan unit for a backup manager's plan document: its "legacyPlan", which is typed JSON,
// overlaid with the identity, change time, state, origin and sources that the document keeps beside
// it, and with the document's tenant if the unit has none.
//
// Safe for any JSON value. Throws kPlanParseFailed, whose field "plan" holds the whole document and
// is meant for its sender only.
Por::Unit ParsePlanFromBM(const Json::Value& plan);

}  // namespace Dori::Protection
