#include "host/components/http_transport.h"

#include "common/thread/lock.h"
#include "net/curl/global_options.h"
#include "net/curl/machine_settings.h"
#include "net/curl/transport_factory.h"

namespace Host {

void HttpTransport::Refresh() {
  const Common::ScopedLock lock(mutex_);
  factory_.reset();
}

std::unique_ptr<Http::Transport> HttpTransport::Create(const Http::ServerAddress& server,
                                                       const Http::BasicCredentials& credentials) {
  return GetFactory()->Create(server, credentials);
}

std::unique_ptr<Http::Transport> HttpTransport::Create(
    const Http::ServerAddress& server, const Http::AuthorizationHeader& authorization) {
  return GetFactory()->Create(server, authorization);
}

std::shared_ptr<Http::TransportFactory> HttpTransport::GetFactory() {
  const Common::ScopedLock lock(mutex_);
  if (!factory_) {
    auto options = std::make_shared<Http::Curl::GlobalOptions>();
    Http::Curl::LoadTlsDefaults(*options, caFile_.string());
    if (OstrelClient::ProxySettings proxy; Http::Curl::ReadHttpProxySettings(proxy)) {
      options->SetProxy(proxy);
    }
    factory_ = std::make_shared<Http::Curl::TransportFactory>(std::move(options));
  }
  return factory_;
}

}  // namespace Host
