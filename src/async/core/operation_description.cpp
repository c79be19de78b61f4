#include "async/core/operation_description.h"

#include <new>

#include "async/errors.h"
#include "async/messages.h"
#include "common/text/format_message.h"

namespace Async {
namespace {

using Common::Error;

Error OutOfMemory() { return Error::Adopt(Common::ErrorRecord::OutOfMemory()); }

template <typename Describe>
Error DescribeOr(const Error& fallback, Describe describe) {
  try {
    return describe();
  } catch (const Error&) {
    return fallback;
  }
}

}  // namespace

Error SafeOperationDescription::DescribeException(const Error& caught) const {
  return DescribeOr(caught, [&] { return inner_.DescribeException(caught); });
}

Error SafeOperationDescription::DescribeStdException(const std::exception& caught) const {
  return DescribeOr(OutOfMemory(), [&] { return inner_.DescribeStdException(caught); });
}

Error SafeOperationDescription::DescribeUnknownException() const {
  return DescribeOr(OutOfMemory(), [&] { return inner_.DescribeUnknownException(); });
}

Error TextDescription::DescribeException(const Error& caught) const {
  return Error(code_, onError_, where_).WithReason(caught);
}

Error TextDescription::DescribeStdException(const std::exception& caught) const {
  const Common::String pattern =
      Common::WidenToString(onStdException_.Narrow()).append(onStdException_.Wide());
  return Error(code_, Common::FormatMessage(pattern, caught.what()), where_);
}

Error TextDescription::DescribeUnknownException() const {
  return Error(code_, onUnknownException_, where_);
}

Error DescribeCaughtError(const OperationDescription& description) {
  try {
    throw;
  } catch (const Error& caught) {
    return SafeOperationDescription(description).DescribeException(caught);
  }
}

Error SafeCall(const std::function<Error()>& operation, const OperationDescription& description) {
  try {
    return operation();
  } catch (const Error&) {
    return DescribeCaughtError(description);
  }
}

void SafeCallAndComplete(const std::function<Error()>& operation,
                         const OperationDescription& description, ActionHandler& handler) {
  handler.Completed(SafeCall(operation, description));
}

namespace Detail {

Error NamedOperation::Threw(const Error& caught, Common::LineTag where) const {
  return Make(kErrorThrown, ErrorThrownKey, "", where).WithReason(caught);
}

Error NamedOperation::Threw(const std::exception& caught, Common::LineTag where) const {
  return Make(kStdExceptionThrown, StdExceptionThrownKey, caught.what(), where);
}

Error NamedOperation::ThrewUnknown(Common::LineTag where) const {
  return Make(kUnknownExceptionThrown, UnknownExceptionThrownKey, "", where);
}

Error NamedOperation::Make(Common::ErrorCode code, const Common::MessageKey& pattern,
                           const char* what, Common::LineTag where) const {
  try {
    const Common::String text = Common::FormatMessage(pattern, name_, what);
    if (traceLevel_) return Error(code, text, {{kTraceLevelField, *traceLevel_}}, where);
    return Error(code, text, where);
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
}

}  // namespace Detail
}  // namespace Async
