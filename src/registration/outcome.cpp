#include "registration/outcome.h"

#include <algorithm>

#include "common/diagnostics/log.h"
#include "common/error/error_text.h"
#include "common/text/strings.h"
#include "common/text/utf8.h"
#include "http/error_response.h"
#include "net/errors.h"
#include "registration/errors.h"

namespace AgentRestApi {
namespace {

using Http::Curl::LibraryCode;

constexpr Common::ErrorCode kConnectionFailures[] = {
    LibraryCode(6),   // The name was not resolved.
    LibraryCode(7),   // No connection.
    LibraryCode(28),  // Timed out.
    LibraryCode(35),  // The TLS handshake failed.
    LibraryCode(52),  // The server sent nothing.
    kHostCannotConnect, kHostConnectionLost,
};

}  // namespace

Common::Error CallResult::ToError(Common::LineTag where) const {
  return {Common::ErrorCode(status), Common::ToUtf16String(text), where};
}

bool IsConnectionFailure(const Common::Error& error) {
  return std::ranges::any_of(kConnectionFailures,
                             [&error](Common::ErrorCode code) { return error.Contains(code); });
}

void LogResult(int level, const char* prefix, const char* state, const CallResult& result) {
  ZQM_LOG(level, nullptr, "%s status: %s, code: %u, reason: '%s'", prefix, state, result.status,
          result.text.c_str());
}

std::string ErrorToText(const Common::Error& error) {
  return Common::ConvertToUtf8(Common::FormatErrorChain(error));
}

void LogFailure(const char* prefix, const std::string& reason) {
  ZQM_LOG_ERROR("%s status: failed, reason: %s", prefix, reason.c_str());
}

void LogFailure(const char* prefix, const Common::Error& reason) {
  ZQM_LOG_CHAIN(Common::kLogError, nullptr, reason, "%s status: failed, reason: ", prefix);
}

ResponsePtr AnswerResult(const CallResult& result, Common::LineTag where) {
  return Http::MakeErrorResponseWithStatus(static_cast<std::uint16_t>(result.status),
                                           result.ToError(where));
}

ResponsePtr AnswerFailedCall(const char* prefix, const CallResult& result, const char* state,
                             Common::LineTag where) {
  LogResult(Common::kLogError, prefix, state, result);
  return AnswerResult(result, where);
}

ResponsePtr Refuse(const char* prefix, std::uint16_t status, Common::ErrorCode code,
                   const std::string& text, Common::LineTag where) {
  LogFailure(prefix, text);
  return Http::MakeErrorResponseWithStatus(status, {code, Common::ToUtf16String(text), where});
}

ResponsePtr AnswerError(const Common::Error& error, std::uint16_t status) {
  if (!IsConnectionFailure(error)) return Http::MakeErrorResponseWithStatus(status, error);
  return Http::MakeErrorResponseWithStatus(
      Http::Status::kServiceUnavailable,
      Common::Error(kServerUnavailable, "Server unavailable.").WithReason(error));
}

}  // namespace AgentRestApi
