/*
 * Answers control requests that no derived class serves and builds the error stored for them.
 */
#include "file/file_object.h"

#include "file/errors.h"
#include "file/messages.h"

namespace File {

void file_object::IOCTL(control_request& /*request*/) {
  if (!Bad()) SetError(NotSupported());
}

Common::Error NotSupported(Common::LineTag where) {
  return {kNotSupported, NotSupportedKey, where};
}

}  // namespace File
