#pragma once

#include "por/model/construction.h"

namespace Por::Util {

// The value under the key in a composite, or in an array of composites with the key in "first" and
// the value in "second". Null when there is none, also for a null map or one of another kind.
const View::Unit* FindMapElement(const View::Unit* map, const Title& key);
Construction::Unit* FindMapElement(Construction::Unit* map, const Title& key);

}  // namespace Por::Util
