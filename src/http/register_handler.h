// The road of a request: the access check, the loopback rule, the handler function, and the
// responses and log lines for whatever goes wrong on the way.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "http/handler_function.h"
#include "http/server.h"

namespace Http {

class LinkConstraints;

inline constexpr char kLogModule[] = "rest_api";

namespace Server {

// A handler that answers inside the call.
// Called on the server's worker threads, several at once, so it must be thread-safe.
class SyncRequestHandler : public RequestHandler {
 public:
  // A Common::Error goes to the completion; any other exception goes on to the server.
  std::shared_ptr<Async::Job> Handle(std::unique_ptr<Request> request,
                                     std::unique_ptr<Response>& response,
                                     RequestCompletion& completion) final;

  virtual std::unique_ptr<Response> Process(std::unique_ptr<Request> request) = 0;
};

}  // namespace Server

enum class Callers : bool { Any, LocalOnly };

// Whether a route also refuses what a web page in a browser on this machine could send it: a
// "Host" (a name that the page's site points at the loopback) or an "Origin" that is not a
// loopback one. A browser sends a request without a token across sites, so a route that takes no
// token must be of the loopback's own sites.
enum class Sites : bool { Any, LoopbackOnly };

// Applies the loopback rules, times the function and turns its exceptions into responses.
// Immutable after construction, so all worker threads share it.
class SyncFunctionRequestHandler final : public Server::SyncRequestHandler {
 public:
  SyncFunctionRequestHandler(std::function<HandlerFunction> function,
                             const Runtime::ServiceHolder& services, Callers callers,
                             Sites sites = Sites::Any)
      : function_(std::move(function)), services_(services), callers_(callers), sites_(sites) {}

  std::unique_ptr<Response> Process(std::unique_ptr<Request> request) override;

 private:
  const std::function<HandlerFunction> function_;
  const Runtime::ServiceHolder services_;
  const Callers callers_;
  const Sites sites_;
};

// Lets only those requests through to the inner handler that meet the constraints.
// Immutable after construction, so all worker threads share it.
class SyncConstraintsHandler final : public Server::SyncRequestHandler {
 public:
  SyncConstraintsHandler(std::unique_ptr<SyncRequestHandler> inner,
                         std::shared_ptr<const LinkConstraints> constraints)
      : inner_(std::move(inner)), constraints_(std::move(constraints)) {}

  std::unique_ptr<Response> Process(std::unique_ptr<Request> request) override;

 private:
  const std::unique_ptr<SyncRequestHandler> inner_;
  const std::shared_ptr<const LinkConstraints> constraints_;
};

// Registers a route that needs no token. It is of the loopback's sites only.
void Register(Server::HandlerRegistry& registry, const Runtime::ServiceHolder& services,
              const Server::RegexPath& path, HandlerFunction* function, Callers callers);

// Registers a route whose callers must meet the constraints.
void Register(Server::HandlerRegistry& registry, const Runtime::ServiceHolder& services,
              const Server::RegexPath& path, HandlerFunction* function,
              std::shared_ptr<const LinkConstraints> constraints, Callers callers);

// True for the usual spellings of the one loopback address of IPv4 and IPv6. `address` gets the
// peer's, or the empty text when the server did not give it.
bool IsLocalRequest(const Headers& headers, std::string& address);

// True for a loopback address or "localhost", with or without a port; an IPv6 address in
// brackets.
bool IsLoopbackHost(std::string_view host);
// True for an "http" or "https" origin whose host IsLoopbackHost. "null" is none.
bool IsLoopbackOrigin(std::string_view origin);

// Writes the error's chain, below a record that names the request, the status and the stage.
void LogError(const Request& request, std::uint16_t status, const char* stage,
              const Common::Error& error);

}  // namespace Http
