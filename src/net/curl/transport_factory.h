#pragma once

#include <memory>

#include "net/transport.h"

namespace Http::Curl {

class GlobalOptions;

// Makes transports over libcurl. The requests of one transport share its connections, TLS sessions,
// DNS entries and any cookies. They speak only HTTP and HTTPS, are never redirected from HTTPS to
// HTTP, and have 20 seconds to connect and 120 in all.
//
// Thread-safe. A transport may outlive its factory.
class TransportFactory final : public Http::TransportFactory {
 public:
  // Without options, libcurl's defaults hold: no redirects, and the environment's proxy.
  explicit TransportFactory(std::shared_ptr<GlobalOptions> options)
      : options_(std::move(options)) {}

  std::unique_ptr<Transport> Create(const ServerAddress& server,
                                    const BasicCredentials& credentials) override;
  std::unique_ptr<Transport> Create(const ServerAddress& server,
                                    const AuthorizationHeader& authorization) override;

 private:
  std::shared_ptr<GlobalOptions> options_;
};

}  // namespace Http::Curl
