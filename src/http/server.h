// What passes between the service's HTTP server and the plug-in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "http/message/request.h"
#include "http/message/response.h"
#include "runtime/component_registry.h"

namespace Http {
namespace Server {

struct RegexPath {
  std::string expression;
  Method method = Method::Get;
};

class RequestCompletion {
 public:
  virtual ~RequestCompletion() = default;
  virtual void Complete(const Common::Error& result) = 0;
};

// Called on the server's worker threads, several at once.
class RequestHandler : Common::NonCopyable {
 public:
  virtual ~RequestHandler() = default;

  // The server reads `response` once the completion has been told of success. A handler that
  // finishes inside the call returns no job.
  virtual std::shared_ptr<Async::Job> Handle(std::unique_ptr<Request> request,
                                             std::unique_ptr<Response>& response,
                                             RequestCompletion& completion) = 0;
};

class HandlerRegistry {
 public:
  virtual ~HandlerRegistry() = default;

  // Takes the handler by moving out of the pointer, and destroys it before the plug-in is unloaded.
  virtual void Register(const RegexPath& path, std::uint32_t flags,
                        std::unique_ptr<RequestHandler>&& handler) = 0;
};

}  // namespace Server

// The interface of an add-on that has routes.
class ServerModelBuilder : Common::NonCopyable {
 public:
  virtual ~ServerModelBuilder() = default;

  // Called once, before any request. The components outlive the handlers. Throws Common::Error.
  virtual void Build(Server::HandlerRegistry& handlers, ComponentRegistry& components) = 0;
};

}  // namespace Http
