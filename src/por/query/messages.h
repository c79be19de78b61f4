#pragma once

#include "common/text/message_key.h"

ZQM_MESSAGE(Por, MissingOperandKey, "There is no value to compare '{0}' with.")
ZQM_MESSAGE(Por, NoSuchPatternKey, "'{0}' is not the name of a match pattern.")
ZQM_MESSAGE(Por, BadRangeKey, "The bounds of a range must be of the same type.")
ZQM_MESSAGE(Por, BadPatternArgumentKey,
            "A match pattern was given a value of a type that it cannot take.")
