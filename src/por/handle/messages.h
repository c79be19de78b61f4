#pragma once

#include "common/text/message_key.h"

ZQM_MESSAGE(Por, PathWithoutDotKey, "The path '{0}' does not begin with a dot.")
ZQM_MESSAGE(Por, PathTooShortKey, "The path '{0}' names no property.")
ZQM_MESSAGE(Por, PathEndsWithDotKey, "The path '{0}' ends with a dot.")
ZQM_MESSAGE(Por, PathThroughTraitKey, "Nothing can be stored at '{0}': the path leads to a trait.")
ZQM_MESSAGE(Por, UnitNotStoredKey, "The value cannot be stored. {0}.")
ZQM_MESSAGE(Por, InvalidBranchKey, "The path '{0}' leads to no branch of the object.")

ZQM_MESSAGE(Por, UnitMissingPropertyAccessKey, "The object has no property at '{0}'.")
ZQM_MESSAGE(Por, UnitArrayExpectedKey, "The value at '{0}' is not an array.")
ZQM_MESSAGE(Por, MissingUnitAccessKey, "The object has no array at '{0}'.")
ZQM_MESSAGE(Por, EmptyUnitHolderKey, "There is no object in which to look for the array '{0}'.")
ZQM_MESSAGE(Por, ArrayUnitIndexAccessKey, "The value at '{0}' has no element {1}: it is no array.")
ZQM_MESSAGE(Por, EmptyUnitTraitAccessKey, "There is no object to carry the trait '{0}' at '{1}'.")
ZQM_MESSAGE(Por, UnitMissingTraitAccessKey, "There is no value at '{1}' to carry the trait '{0}'.")
ZQM_MESSAGE(Por, MatchTraitPatternNullPointerKey, "No constraint was given for '{0}'.")

ZQM_MESSAGE(Por, MissingElementKey, "The element '{0}' is missing. {1}")
ZQM_MESSAGE(Por, MissingMutableElementKey, "The element to be changed is missing.")
