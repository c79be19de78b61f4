#pragma once

#include <map>

#include "por/model/view.h"

namespace Por::Util {

// A boolean gives "1" or "0", a blob its bytes as UTF-8 and an error "<code>: <text>". False, with
// `out` untouched, for nil, arrays and composites.
bool TryValueToString(const View::Unit& unit, Common::String& out);

// Stores the text of each property that has one under its name. Does nothing for another kind.
void CompositeToStringMap(const View::Unit& unit, std::map<Common::String, Common::String>& out);

}  // namespace Por::Util
