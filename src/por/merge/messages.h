#pragma once

#include "common/text/message_key.h"

ZQM_MESSAGE(Por, OperationFailedKey, "The difference does not fit the value that it is applied to.")
ZQM_MESSAGE(Por, MergeFailedKey, "A difference could not be merged.\nBase:\n{0}\nDifference:\n{1}")
