// Defines every message key of the module, numbered in the order of the gathered lists.

#include "common/text/message_key.h"

#undef ZQM_MESSAGE
#define ZQM_MESSAGE(space, name, englishText)          \
  namespace space {                                    \
  extern const ::Common::MessageKey name{__COUNTER__}; \
  }

#include "all_messages.inc"
