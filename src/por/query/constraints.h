// The conditions from which a query of the object store is built:
//
//   Unit query;
//   query.Apply(Is("Duv::History::Plain::Activity"));
//   query.Get("State").Apply(Not(kCompleted));
//
// Each adds to its target a trait named after itself that holds the operand. A constraint can be
// applied any number of times; an operand handle is read when it is applied.
#pragma once

#include <cstdint>
#include <set>
#include <string_view>

#include "por/handle/unit.h"

namespace Por {

// These keep an existing target and add to its traits.

// A missing target becomes a composite.
Constraint Is(const Common::String& typeName);
Constraint Is(std::string_view utf8TypeName);
// A missing target gets the operand's kind. A missing operand adds no trait; when both are missing,
// applying throws kInvalidAccess.
Constraint EqualValue(const ConstUnit& operand);

// These replace the target, and with it the constraints applied before.

Constraint Not(std::uint32_t value);
Constraint ValueIn(const std::set<std::uint32_t>& values);
// The target is an array that holds the operand. A missing operand adds no trait.
Constraint IncludedInArray(const ConstUnit& operand);

}  // namespace Por
