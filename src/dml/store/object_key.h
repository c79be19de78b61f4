#pragma once

#include "por/model/view.h"

namespace Dml {

inline constexpr Por::Title kPrimaryKeyTrait = "PrimaryKey";

// What identifies the object. The first unit in level order that carries kPrimaryKeyTrait decides:
// a nil trait makes that unit the key, any other value is the key itself. The result points into
// the object; null when there is no key.
const Por::View::Unit* FindObjectKey(const Por::View::Unit& object);

// Throws kNoObjectKey in place of null.
const Por::View::Unit* GetObjectKey(const Por::View::Unit& object);

}  // namespace Dml
