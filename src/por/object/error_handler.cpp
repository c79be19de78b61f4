#include "por/object/error_handler.h"

#include "por/messages.h"
#include "por/model/module_error.h"
#include "por/model/type_mismatch.h"
#include "por/object/messages.h"

namespace Por {
namespace {

class ThrowingErrorHandler final : public ErrorHandler {
 public:
  void PropertyNotFound(const Title& name) override {
    throw Common::Error(kPropertyNotFound, FormatMessage(PropertyNotFoundKey, name.GetText()));
  }

  void PropertyTypeMismatch(const Title& name, Kind expected, Kind actual) override {
    throw Util::Detail::MakePropertyTypeMismatchError(name, expected, actual);
  }

  void PropertyProcessingError(const Title& name, const Common::Error& cause) override {
    throw Common::Error(kInvalidAccess, FormatMessage(PropertyProcessingErrorKey, name.GetText()))
        .WithReason(cause);
  }
};

}  // namespace

ErrorHandler& GetThrowingErrorHandler() {
  static ThrowingErrorHandler handler;
  return handler;
}

}  // namespace Por
