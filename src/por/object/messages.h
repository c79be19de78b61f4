#pragma once

#include "common/text/message_key.h"

ZQM_MESSAGE(Por, ObjectWithoutFactoryKey, "The data object has no unit factory.")
ZQM_MESSAGE(Por, ObjectWithoutBranchKey, "The data object is not bound to any data.")
ZQM_MESSAGE(Por, ObjectWithoutRootKey, "The data object is not part of any tree.")
ZQM_MESSAGE(Por, ObjectWithoutDefaultKey, "The data object has no default value.")
ZQM_MESSAGE(Por, PropertyProcessingErrorKey, "The property '{0}' could not be read.")
