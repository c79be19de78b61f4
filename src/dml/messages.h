/*
 * Declares the data layer's message texts under their keys. A text with `{0}` needs one argument,
 * which is inserted at that place.
 */
#pragma once

#include "common/text/message_key.h"

ZQM_MESSAGE(Dml, NoObjectKeyKey, "The object has no primary key.")
ZQM_MESSAGE(Dml, InvalidViewSpecKey,
            "The query has no pattern, or it matches several objects where one was expected.")
ZQM_MESSAGE(Dml, ServiceMissingKey, "The data layer has no '{0}' service.")
ZQM_MESSAGE(Dml, ObjectCountKey, "No object matches the pattern:\n{0}")
ZQM_MESSAGE(Dml, ProcessingObjectsKey, "Processing the objects of a query.")
