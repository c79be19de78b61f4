#pragma once

#include <cerrno>
#include <string>
#include <string_view>

#include "common/error/error.h"
#include "common/errors.h"
#include "common/text/utf8.h"

namespace Host {

// A failure of the host itself. The text is UTF-8 and meant for the person who runs it.
inline Common::Error Failure(std::string_view text,
                             Common::LineTag where = Common::LineTag::Here()) {
  return {Common::kOperationFailed, Common::ToUtf16String(text), where};
}

// "<what>: <the text of errno>". It has no POSIX cause, for which a route would blame the caller.
inline Common::Error SystemFailure(const std::string& what,
                                   Common::LineTag where = Common::LineTag::Here()) {
  const std::string reason = Common::ConvertToUtf8(Common::MakePosixError(errno).GetText());
  return Failure(what + ": " + reason, where);
}

// What the action throws, or success: for the interfaces that return their failures.
Common::Error ErrorOf(const auto& action) {
  try {
    action();
    return {};
  } catch (const Common::Error& error) {
    return error;
  }
}

}  // namespace Host
