#pragma once

#include "common/non_copyable.h"
#include "por/model/kind.h"
#include "por/model/title.h"

namespace Por {

// Decides what a failed read of a data object's field does. When an operation returns instead of
// throwing, the getter gives its default value.
// Called on the thread that reads the field.
class ErrorHandler : Common::NonCopyable {
 public:
  virtual ~ErrorHandler() = default;
  virtual void PropertyNotFound(const Title& name) = 0;
  virtual void PropertyTypeMismatch(const Title& name, Kind expected, Kind actual) = 0;
  virtual void PropertyProcessingError(const Title& name, const Common::Error& cause) = 0;
};

// Throws kPropertyNotFound, kTypeMismatch and kInvalidAccess. Stateless and process-wide.
ErrorHandler& GetThrowingErrorHandler();

}  // namespace Por
