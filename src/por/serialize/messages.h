#pragma once

#include "common/text/message_key.h"

ZQM_MESSAGE(Por, SubjectWithoutContentKey, "Nothing was written for '{0}'.")
ZQM_MESSAGE(Por, UnexpectedPointerContentKey, "The pointer '{0}' cannot hold '{1}'.")
ZQM_MESSAGE(Por, UnexpectedOptionalContentKey, "The optional value '{0}' cannot hold '{1}'.")
ZQM_MESSAGE(Por, NothingSerializedKey, "The object could not be written completely.")

ZQM_MESSAGE(Por, ReadNotCompositeKey, "The value at '{0}' is not a composite.")
ZQM_MESSAGE(Por, ReadPropertyAbsentKey, "The property '{0}' is missing at '{1}'.")
ZQM_MESSAGE(Por, ReadNotArrayKey, "The value at '{0}' is not an array.")
ZQM_MESSAGE(Por, ReadElementMissingKey, "The array at '{0}' has no element {1}.")
ZQM_MESSAGE(Por, ReadNotReferenceKey, "The value at '{0}' is not the expected kind of pointer.")
ZQM_MESSAGE(Por, ReadNotOptionalKey, "The value at '{0}' is not the expected kind of optional.")
ZQM_MESSAGE(Por, ReadTraitAbsentKey, "The trait '{0}' is missing at '{1}'.")
ZQM_MESSAGE(Por, NoOpenSubjectKey, "No subject is open for reading.")
