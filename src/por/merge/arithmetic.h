// Arithmetic on the value of the left unit, in place. Both units must be of the same numeric kind,
// and for the bitwise operations of an integer kind; otherwise a plain Common::Error kCannotMerge
// is thrown and nothing changes. Integers wrap.
#pragma once

#include "por/model/modification.h"

namespace Por::Util {

void Increment(Modification::Unit& left, const View::Unit& right);
void Decrement(Modification::Unit& left, const View::Unit& right);
void BitwiseAnd(Modification::Unit& left, const View::Unit& right);
void BitwiseOr(Modification::Unit& left, const View::Unit& right);

}  // namespace Por::Util
