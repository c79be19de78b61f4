// How registration and unregistration log and answer their outcomes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/error/error.h"
#include "http/message/response.h"

namespace AgentRestApi {

using ResponsePtr = std::unique_ptr<Http::Response>;

inline constexpr char kRegistrationLog[] = "[RestApi][AgentRegistration]";
inline constexpr char kUnregistrationLog[] = "[RestApi][AgentUnregistration]";

// An HTTP status, with the value that was asked for or else the reason.
// A plain value: any thread may read it while no thread changes it.
struct CallResult {
  bool Failed() const { return status >= 300; }
  // The status is its code.
  Common::Error ToError(Common::LineTag where = Common::LineTag::Here()) const;
  void ThrowIfFailed(Common::LineTag where = Common::LineTag::Here()) const {
    if (Failed()) throw ToError(where);
  }

  std::uint32_t status = Http::Status::kOk;
  std::string text;
};

// True when the chain tells of a server that could not be reached or did not answer. A server that
// is not trusted is no such failure.
bool IsConnectionFailure(const Common::Error& error);

// The whole chain as text, in UTF-8, one record a line. A log line takes the error itself
// (LogFailure below), so that its line breaks are kept as the chain's and nowhere else.
std::string ErrorToText(const Common::Error& error);

// "<prefix> status: <state>, code: <status>, reason: '<text>'"
void LogResult(int level, const char* prefix, const char* state, const CallResult& result);
// "<prefix> status: failed, reason: <reason>", as an error.
void LogFailure(const char* prefix, const std::string& reason);
// The same with the error's whole chain as the reason.
void LogFailure(const char* prefix, const Common::Error& reason);

inline ResponsePtr AnswerSuccess() { return Http::MakeEmptyResponse(Http::Status::kOk); }

// The result's status with its error. The second logs it first.
ResponsePtr AnswerResult(const CallResult& result, Common::LineTag where = Common::LineTag::Here());
ResponsePtr AnswerFailedCall(const char* prefix, const CallResult& result,
                             const char* state = "failed",
                             Common::LineTag where = Common::LineTag::Here());

// Logs the text and answers with it.
ResponsePtr Refuse(const char* prefix, std::uint16_t status, Common::ErrorCode code,
                   const std::string& text, Common::LineTag where = Common::LineTag::Here());

// 503 and kServerUnavailable over a connection failure; any other error with `status`.
ResponsePtr AnswerError(const Common::Error& error,
                        std::uint16_t status = Http::Status::kInternalServerError);

}  // namespace AgentRestApi
