/*
 * Takes a request from the server to its handler function and turns refusals and exceptions into
 * logged responses. Register wraps a function in a handler that checks the loopback rules, and for
 * a route with constraints puts a second handler in front that checks those first. Handle runs
 * Process within the call and then reports to the completion. The function consumes the request,
 * so a copy made just before serves the log lines for its errors.
 */
#include "http/register_handler.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cinttypes>
#include <exception>

#include "common/diagnostics/log.h"
#include "common/text/format_message.h"
#include "common/text/strings.h"
#include "http/access/link_constraints.h"
#include "http/error_response.h"
#include "http/errors.h"
#include "json/strict.h"

namespace Http {
namespace {

constexpr char kRequestStage[] = "Request";
constexpr std::uint32_t kNoRouteFlags = 0;

// Writes nothing, and describes nothing, while its level is off.
class DurationLogger : Common::NonCopyable {
 public:
  // The text is made at the start because the request has been moved into the handler function by
  // the time the destructor logs.
  explicit DurationLogger(const Request& request)
      : enabled_(Logging_CheckLevel(kLogModule, Common::kLogInfo)),
        description_(enabled_ ? Common::HidePassword(
                                    BuildRequestUriText(request.GetMethod(), request.GetUri()))
                              : "") {}
  ~DurationLogger() {
    if (!enabled_) return;
    // The cast drops fractions of a millisecond: 12.7 ms is logged as 12.000000.
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_);
    ZQM_LOG(Common::kLogInfo, kLogModule, "[RestApi] %s %f", description_.c_str(),
            static_cast<double>(elapsed.count()));
  }

 private:
  using Clock = std::chrono::steady_clock;

  // Members are initialized in this order. The description depends on this flag, so the flag must
  // stay ahead of it.
  const bool enabled_;
  const Clock::time_point start_ = Clock::now();
  const std::string description_;
};

Common::Error MakeRemoteRequestNotAllowedError(const std::string& address) {
  return {kRequestNotAllowed,
          Common::FormatMessage(u"Remote request from address {0} not allowed.", address)};
}

// Only a browser sends an "Origin"; a request without one is judged by its "Host" alone.
Common::Error CheckSite(const Headers& headers) {
  constexpr char kHostHeader[] = "Host";
  constexpr char kOriginHeader[] = "Origin";
  // The host is judged before the origin, and the first refusal is returned. A header that is
  // absent refuses nothing.
  if (std::string host; headers.Get(kHostHeader, host) && !IsLoopbackHost(host)) {
    return {kRequestNotAllowed,
            Common::FormatMessage(u"Request for host {0} not allowed: it is not a loopback one.",
                                  host)};
  }
  if (std::string origin; headers.Get(kOriginHeader, origin) && !IsLoopbackOrigin(origin)) {
    return {kRequestNotAllowed,
            Common::FormatMessage(u"Request from origin {0} not allowed: it is not a loopback one.",
                                  origin)};
  }
  return {};
}

// Digits only, as a port of a "Host" may be.
bool IsPort(std::string_view text) { return std::ranges::all_of(text, Common::IsAsciiDigit); }

// 127.0.0.0/8, ::1, and the former in IPv6's mapped form.
bool IsLoopbackAddress(const std::string& address) {
  constexpr std::uint8_t kLoopbackNet = 127;
  std::array<std::uint8_t, 4> v4{};
  if (inet_pton(AF_INET, address.c_str(), v4.data()) == 1) return v4[0] == kLoopbackNet;
  std::array<std::uint8_t, 16> v6{};
  if (inet_pton(AF_INET6, address.c_str(), v6.data()) != 1) return false;
  constexpr std::array<std::uint8_t, 16> kLoopback = {0, 0, 0, 0, 0, 0, 0, 0,
                                                      0, 0, 0, 0, 0, 0, 0, 1};
  constexpr std::array<std::uint8_t, 12> kMapped = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  return v6 == kLoopback ||
         (std::equal(kMapped.begin(), kMapped.end(), v6.begin()) && v6[12] == kLoopbackNet);
}

Common::Error MakeRequestHasUnsufficientPermissions(const std::string& text) {
  return {kRequestNotAllowed, Common::FormatMessage(u"Request not allowed: {0}.", text)};
}

std::unique_ptr<Response> Logged(std::unique_ptr<Response> response, const Request& request,
                                 const char* stage, const Common::Error& error) {
  LogError(request, response->GetStatus(), stage, error);
  return response;
}

std::unique_ptr<Response> LogAndMakeResponse(const Request& request, const Common::Error& error) {
  return Logged(MakeErrorResponse(error), request, kRequestStage, error);
}

std::unique_ptr<Response> LogAndMakeResponse(const Request& request, const RestApi::Error& error) {
  // The error's JSON body becomes the reason in the log.
  return Logged(MakeResponseFromRestError(error), request, kRequestStage,
                Common::Error(kHandlerFailed, StrictJson::WriteStyled(error.body)));
}

std::unique_ptr<Response> LogAndMakeResponse(const Request& request, const std::exception& error) {
  // Takes the same path as a Common::Error, with the exception's own text as the message.
  return LogAndMakeResponse(request, Common::Error(kBadRequest, error.what()));
}

void LogRegistration(const Server::RegexPath& path, const char* kind) {
  ZQM_LOG(Common::kLogVerbose, kLogModule, "[RestApi] Register %d %s %s",
          static_cast<int>(path.method), path.expression.c_str(), kind);
}

}  // namespace

std::shared_ptr<Async::Job> Server::SyncRequestHandler::Handle(std::unique_ptr<Request> request,
                                                               std::unique_ptr<Response>& response,
                                                               RequestCompletion& completion) {
  try {
    // The response must be in place before the completion is told. When Process throws, it is left
    // as the caller passed it.
    response = Process(std::move(request));
    completion.Complete(Common::SuccessError);
  } catch (const Common::Error& error) {
    completion.Complete(error);
  }
  // The work is over by now, so there is no job to cancel.
  return nullptr;
}

std::unique_ptr<Response> SyncFunctionRequestHandler::Process(std::unique_ptr<Request> request) {
  // Stands first so that the time covers the checks as well, and is logged on every way out,
  // exceptions included.
  const DurationLogger duration(*request);

  std::string address;
  // The client gets a bare status; the reason, with the peer's address, goes to the log only.
  if (callers_ == Callers::LocalOnly && !IsLocalRequest(request->GetHeaders(), address)) {
    return Logged(MakeEmptyResponse(Status::kForbidden), *request, kRequestStage,
                  MakeRemoteRequestNotAllowedError(address));
  }
  if (sites_ == Sites::LoopbackOnly) {
    if (const Common::Error refusal = CheckSite(request->GetHeaders()); refusal.IsFailure()) {
      return Logged(MakeEmptyResponse(Status::kForbidden), *request, kRequestStage, refusal);
    }
  }
  // Made only now, as the copy reads the body, which a refused request keeps unread.
  const std::unique_ptr<const Request> copy = CopyRequestForLog(*request);
  // The request is moved away here, so the clauses below may use only the copy. An exception of
  // another type leaves Process and passes through Handle to the server.
  try {
    return function_(std::move(request), services_);
  } catch (const Common::Error& error) {
    return LogAndMakeResponse(*copy, error);
  } catch (const RestApi::Error& error) {
    return LogAndMakeResponse(*copy, error);
  } catch (const std::exception& error) {
    return LogAndMakeResponse(*copy, error);
  }
}

std::unique_ptr<Response> SyncConstraintsHandler::Process(std::unique_ptr<Request> request) {
  std::string refusal;
  // Check gives both the status and the text of a refusal. Only a success status moves the request
  // on, so the refusal below can still read it for the log.
  const std::uint16_t status = constraints_->Check(*request, refusal);
  if (Status::IsSuccess(status)) return inner_->Process(std::move(request));
  // A body says what it is, so that no caller has to guess from its absence.
  return Logged(MakeTextResponse(status, refusal, {{kContentTypeHeader, kTextContentType}}),
                *request, "Sync Constraints Request",
                MakeRequestHasUnsufficientPermissions(refusal));
}

void Register(Server::HandlerRegistry& registry, const Runtime::ServiceHolder& services,
              const Server::RegexPath& path, HandlerFunction* function, Callers callers) {
  LogRegistration(path, "SyncHandlerRoutine");
  registry.Register(path, kNoRouteFlags,
                    std::make_unique<SyncFunctionRequestHandler>(function, services, callers,
                                                                 Sites::LoopbackOnly));
}

void Register(Server::HandlerRegistry& registry, const Runtime::ServiceHolder& services,
              const Server::RegexPath& path, HandlerFunction* function,
              std::shared_ptr<const LinkConstraints> constraints, Callers callers) {
  LogRegistration(path, "SyncConstraintsHandlerRoutine");
  // The sites argument stays at its default, Any, so "Host" and "Origin" are not checked on these
  // routes; the constraints decide, and then the callers rule.
  auto inner = std::make_unique<SyncFunctionRequestHandler>(function, services, callers);
  registry.Register(
      path, kNoRouteFlags,
      std::make_unique<SyncConstraintsHandler>(std::move(inner), std::move(constraints)));
}

bool IsLocalRequest(const Headers& headers, std::string& address) {
  // Get leaves the text untouched when the header is absent, so an old value would otherwise end
  // up in the refusal.
  address.clear();
  return headers.Get(kRemoteAddressHeader, address) &&
         (address == "127.0.0.1" || address == "::1" || address == "0:0:0:0:0:0:0:1");
}

bool IsLoopbackHost(std::string_view host) {
  // Splits the text into a name and a port that keeps its colon: "[::1]:8080" gives "::1" and
  // ":8080", and "localhost:80" gives "localhost" and ":80".
  std::string_view name = host;
  std::string_view port;
  if (host.starts_with('[')) {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) return false;
    name = host.substr(1, close - 1);
    port = host.substr(close + 1);
    if (!port.empty() && !port.starts_with(':')) return false;
    if (name.find(':') == std::string_view::npos) return false;  // Brackets hold IPv6 only.
  } else if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
    name = host.substr(0, colon);
    port = host.substr(colon);
  }
  // Only the characters are tested, not the range, and a lone colon passes as an empty port.
  if (!port.empty() && !IsPort(port.substr(1))) return false;
  // The whole name must match, so "localhost.example" is refused.
  return Common::EqualsIgnoringAsciiCase(name, "localhost") || IsLoopbackAddress(std::string(name));
}

bool IsLoopbackOrigin(std::string_view origin) {
  constexpr std::string_view kSeparator = "://";
  const std::size_t end = origin.find(kSeparator);
  if (end == std::string_view::npos) return false;
  const std::string_view scheme = origin.substr(0, end);
  if (!Common::EqualsIgnoringAsciiCase(scheme, "http") &&
      !Common::EqualsIgnoringAsciiCase(scheme, "https")) {
    return false;
  }
  return IsLoopbackHost(origin.substr(end + kSeparator.size()));
}

void LogError(const Request& request, std::uint16_t status, const char* stage,
              const Common::Error& error) {
  // Reads only the method, the URI and the id, which CopyRequestForLog carries over, so the copy
  // serves as well as the request. The given error hangs below this record as its reason.
  const Common::Error chain =
      Common::Error(kRequestFailed, stage,
                    {{"method", MethodToString(request.GetMethod())},
                     // A password that a client put in the URI reads "***".
                     {"uri", Common::HidePassword(FormatUri(request.GetUri()))},
                     {"status", status}})
          .WithReason(error);
  ZQM_LOG_CHAIN(Common::kLogError, kLogModule, chain, "%" PRIu64 ": ", request.GetId());
}

}  // namespace Http
