#pragma once

#include <memory>
#include <string>
#include <vector>

#include "http/server.h"

namespace Host {

// A response that no longer refers to the plug-in. Every member has a default, so that most replies
// give the status alone: {Http::Status::kNotFound}.
struct Reply {
  std::uint16_t status = 0;
  Http::HeaderMap headers{};
  std::string body{};
};

// Calls the handler and waits for its answer. 500 when it fails, throws or gives no response.
Reply CallHandler(Http::Server::RequestHandler& handler, std::unique_ptr<Http::Request> request);

// Owns the handlers. Routes are registered first; after that any number of threads may dispatch.
class Router final : public Http::Server::HandlerRegistry {
 public:
  Router();
  ~Router() override;

  // Throws Common::Error for an expression that is not valid.
  void Register(const Http::Server::RegexPath& path, std::uint32_t flags,
                std::unique_ptr<Http::Server::RequestHandler>&& handler) override;

  // CallHandler of the first route whose expression matches the whole path and, where it has a
  // capture, captures a text that is not empty (the route's id); else 404.
  Reply Dispatch(std::unique_ptr<Http::Request> request) const;

 private:
  struct Route;
  std::vector<Route> routes_;
};

}  // namespace Host
