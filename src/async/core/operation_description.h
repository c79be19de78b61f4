// Turns an exception caught around an operation into the result of that operation.
#pragma once

#include <exception>
#include <functional>
#include <optional>

#include "async/core/action.h"

namespace Async {

// Immutable after construction, so any thread may use a description.
class OperationDescription {
 public:
  virtual Common::Error DescribeException(const Common::Error& caught) const = 0;
  virtual Common::Error DescribeStdException(const std::exception& caught) const = 0;
  virtual Common::Error DescribeUnknownException() const = 0;

 protected:
  ~OperationDescription() = default;
};

// Answers even when the wrapped description throws a Common::Error: with the caught error where
// there is one, else with kOutOfMemory.
class SafeOperationDescription final : public OperationDescription {
 public:
  explicit SafeOperationDescription(const OperationDescription& inner) : inner_(inner) {}

  Common::Error DescribeException(const Common::Error& caught) const override;
  Common::Error DescribeStdException(const std::exception& caught) const override;
  Common::Error DescribeUnknownException() const override;

 private:
  const OperationDescription& inner_;
};

// One code with a text for each kind of exception. The texts must outlive the description; {0} in
// the second stands for what().
class TextDescription final : public OperationDescription {
 public:
  TextDescription(Common::ErrorCode code, Common::ErrorText onError,
                  Common::ErrorText onStdException, Common::ErrorText onUnknownException,
                  Common::LineTag where = Common::LineTag::Here())
      : where_(where),
        code_(code),
        onError_(onError),
        onStdException_(onStdException),
        onUnknownException_(onUnknownException) {}

  Common::Error DescribeException(const Common::Error& caught) const override;
  Common::Error DescribeStdException(const std::exception& caught) const override;
  Common::Error DescribeUnknownException() const override;

 private:
  Common::LineTag where_;
  Common::ErrorCode code_;
  Common::ErrorText onError_;
  Common::ErrorText onStdException_;
  Common::ErrorText onUnknownException_;
};

// Call inside a catch handler. Describes a Common::Error in flight and rethrows anything else.
Common::Error DescribeCaughtError(const OperationDescription& description);

// The operation's result, or the description of the Common::Error that it throws.
Common::Error SafeCall(const std::function<Common::Error()>& operation,
                       const OperationDescription& description);
void SafeCallAndComplete(const std::function<Common::Error()>& operation,
                         const OperationDescription& description, ActionHandler& handler);

namespace Detail {

// Makes the errors "<operation> failed with ..." on behalf of a description.
// Immutable after construction, so any thread may use it.
class NamedOperation {
 public:
  explicit NamedOperation(Common::StringView name, std::optional<int> traceLevel = {})
      : name_(name), traceLevel_(traceLevel) {}

  Common::Error Threw(const Common::Error& caught,
                      Common::LineTag where = Common::LineTag::Here()) const;
  Common::Error Threw(const std::exception& caught,
                      Common::LineTag where = Common::LineTag::Here()) const;
  Common::Error ThrewUnknown(Common::LineTag where = Common::LineTag::Here()) const;

 private:
  Common::Error Make(Common::ErrorCode code, const Common::MessageKey& pattern, const char* what,
                     Common::LineTag where) const;

  Common::StringView name_;
  std::optional<int> traceLevel_;
};

}  // namespace Detail
}  // namespace Async
