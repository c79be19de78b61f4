#pragma once

#include <utility>

#include "common/error/error.h"
#include "common/text/format_message.h"
#include "por/errors.h"

namespace Por {

// Thrown by most of this library. Some sites throw a plain Common::Error, so catch that.
// As with any Common::Error, copies may be used on different threads.
class ModuleError : public Common::Error {
 public:
  explicit ModuleError(Common::Error error) noexcept : Common::Error(std::move(error)) {}
};

// An error with the field "TraceLevel" = 1: `throw MakeModuleError(kNullItem, NullItemKey);`
inline ModuleError MakeModuleError(Common::ErrorCode code, Common::ErrorText text,
                                   Common::LineTag where = Common::LineTag::Here()) noexcept {
  return ModuleError(Common::Error(code, text, {{"TraceLevel", 1}}, where));
}

using Common::FormatMessage;

}  // namespace Por
