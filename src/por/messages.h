#pragma once

#include "common/text/message_key.h"

ZQM_MESSAGE(Por, UnexpectedKindKey, "A value is not of the expected type.")
ZQM_MESSAGE(Por, TypeMismatchKey, "A value of type '{0}' was expected, but the type is '{1}'.")
ZQM_MESSAGE(Por, PropertyTypeMismatchKey,
            "The property '{0}' should be of type '{1}', but its type is '{2}'.")
ZQM_MESSAGE(Por, NullItemKey, "A required unit, trait or property was not supplied.")
ZQM_MESSAGE(Por, IndexOutOfRangeKey, "The index lies outside the array.")
ZQM_MESSAGE(Por, PropertyNotFoundKey, "The property '{0}' was not found.")
ZQM_MESSAGE(Por, TraitNotFoundKey, "The trait '{0}' was not found.")
ZQM_MESSAGE(Por, TraitNotUniqueKey, "The trait '{0}' occurs more than once.")
ZQM_MESSAGE(Por, AssignUnknownPropertyKey,
            "The value cannot be assigned: it has a property that the target lacks.")
ZQM_MESSAGE(Por, AssignKindMismatchKey,
            "The value cannot be assigned: its type differs from that of the target.")
ZQM_MESSAGE(Por, AssignTraitsMismatchKey,
            "The value cannot be assigned: it has a trait that the target lacks.")
