// A unit tree as indented text, for diagnostics. Nothing reads it back. The values of properties
// that are known to hold secrets are shown as "***".
#pragma once

#include <iosfwd>
#include <string>

#include "por/model/view.h"

namespace Por::Util {

// Writes UTF-8, one line for each unit and trait, or everything on one line.
void PrintUnit(const View::Unit& unit, const std::string& indentation, std::ostream& out,
               bool lineBreaks);

// With line breaks, indented by one blank.
Common::String PrintUnit(const View::Unit& unit);

}  // namespace Por::Util
