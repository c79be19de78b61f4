#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/non_copyable.h"
#include "common/thread/lock.h"
#include "common/thread/recursive_mutex.h"
#include "net/proxy_settings.h"
#include "net/tls/ca_certificates.h"

namespace Http::Curl {

class Handle;

// What all requests of a factory's transports have in common: whom they trust and which proxy they
// use. Requests with options follow redirects and ignore the proxy environment variables.
//
// Configure it before sharing it. From then on, Apply and SetCaProvider are thread-safe.
class GlobalOptions : Common::NonCopyable {
 public:
  using CaProvider = std::function<std::vector<CaData>()>;

  // When not empty, the file's certificates are the only trusted ones. Unused with a provider.
  const std::string& GetCaFile() const { return caFile_; }
  void SetCaFile(std::string path) { caFile_ = std::move(path); }

  // Its certificates are trusted beside libcurl's built-in ones. The first request asks it, and a
  // later one only when it has thrown; the error fails the request.
  void SetCaProvider(CaProvider provider);

  // 0 turns the check off.
  void SetVerifyHost(std::int64_t verify) { verifyHost_ = verify; }
  void SetVerifyPeer(std::int64_t verify) { verifyPeer_ = verify; }

  // In libcurl's form, such as "sha256//" and the digest in base64. Plain HTTP would pass the
  // pin by, so with one the transports speak HTTPS only, also to an address without a scheme.
  void SetPinnedPublicKey(std::string key) { pinnedPublicKey_ = std::move(key); }

  // Never used for the loopback host.
  void SetProxy(const OstrelClient::ProxySettings& proxy);

  // 0 keeps the transport's own limit.
  void SetTotalTimeout(std::chrono::seconds timeout) { totalTimeout_ = timeout; }

  // For addresses without a scheme. With "https", no redirect leads to plain HTTP.
  void SetDefaultProtocol(std::string protocol) { defaultProtocol_ = std::move(protocol); }

  // Makes each transport keep the cookies that it receives, in memory, and send them back.
  void EnableCookieEngine() { cookieEngine_ = true; }

  // The options must outlive the handle.
  void Apply(Handle& handle);

 private:
  enum class CaState { NoProvider, NotLoaded, Loaded };
  using CaDataEntry = std::vector<CaData>;

  void ApplyTls(Handle& handle);
  void ApplyProxy(Handle& handle) const;
  void LoadCaList();
  bool AddCaListTo(SSL_CTX& context);

  std::string caFile_;
  std::string pinnedPublicKey_;
  std::int64_t verifyHost_ = 2;
  std::int64_t verifyPeer_ = 1;
  std::chrono::seconds totalTimeout_{0};
  std::string proxy_;
  std::string proxyUser_;
  std::string proxyPassword_;
  std::string defaultProtocol_;
  bool cookieEngine_ = false;

  Common::RecursiveMutex caMutex_;
  std::atomic<CaState> caState_ = CaState::NoProvider;  // Written under the mutex.
  CaProvider caProvider_ ZQM_GUARDED_BY(caMutex_);
  std::shared_ptr<const CaDataEntry> caList_ ZQM_GUARDED_BY(caMutex_);
};

}  // namespace Http::Curl
