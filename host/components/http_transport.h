#pragma once

#include <filesystem>
#include <memory>

#include "common/thread/lock.h"
#include "net/transport.h"

namespace Host {

// The service's transports: libcurl under the machine's TLS and proxy settings. Thread-safe.
class HttpTransport final : public Http::TransportFactory, public Http::TransportSettings {
 public:
  // Unless `caFile` is empty, its certificates are trusted in place of the machine's.
  explicit HttpTransport(std::filesystem::path caFile) : caFile_(std::move(caFile)) {}

  void Refresh() override;
  std::unique_ptr<Http::Transport> Create(const Http::ServerAddress& server,
                                          const Http::BasicCredentials& credentials) override;
  std::unique_ptr<Http::Transport> Create(const Http::ServerAddress& server,
                                          const Http::AuthorizationHeader& authorization) override;

 private:
  std::shared_ptr<Http::TransportFactory> GetFactory();

  const std::filesystem::path caFile_;
  Common::PlainMutex mutex_;
  std::shared_ptr<Http::TransportFactory> factory_ ZQM_GUARDED_BY(mutex_);  // Made at first use.
};

}  // namespace Host
