#pragma once

#include <cstdint>
#include <utility>

#include "common/error/error.h"
#include "common/non_copyable.h"

namespace File {

struct control_request;

// The base of files, directories and iterators. Their operations do not throw: they store a failure
// in the object and return 0 or null, and the caller takes the error afterwards.
//
// One thread uses an object at a time. Destroying it closes it.
class file_object : Common::NonCopyable {
 public:
  virtual ~file_object() = default;

  // Serves a request of control.h. The default stores kNotSupported unless an error is stored.
  virtual void IOCTL(control_request& request);

  bool Bad() const { return error_.IsFailure(); }
  const Common::Error& GetError() const { return error_; }
  // Hands the stored error over and leaves success.
  Common::Error TakeError() { return std::exchange(error_, {}); }
  void SetError(Common::Error error) { error_ = std::move(error); }

 private:
  Common::Error error_;
};

// The error kNotSupported.
Common::Error NotSupported(Common::LineTag where = Common::LineTag::Here());

}  // namespace File
