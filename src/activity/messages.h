#pragma once

#include "common/text/message_key.h"

ZQM_MESSAGE(Duv, ActivityNotFoundKey, "The activity was not found.")
ZQM_MESSAGE(Duv, ActivityCancelledKey, "The activity was cancelled on request.")
ZQM_MESSAGE(Duv, ActivityDeletedKey, "The activity was deleted before it had completed.")
ZQM_MESSAGE(Duv, NoActivityPropertyKey, "The activity has no property '{0}'.")
ZQM_MESSAGE(Duv, NoCompletionResultKey, "The activity's completion result cannot be read.")
ZQM_MESSAGE(Duv, NoCompletedActivityKey, "The activity has completed, but its record is missing.")
