/*
 * Copies the shared settings onto the handle of one request and supplies extra CA certificates
 * during its TLS setup. Apply is the entry point and runs on the requesting thread. There ApplyTls
 * has the provider's list loaded, at the latest, before the transfer starts; libcurl later calls
 * back with its SSL_CTX, and AddCaListTo puts the loaded list into it. The mutex guards the
 * provider and the list, while the other settings are read without a lock.
 */
#include "net/curl/global_options.h"

#include <openssl/ssl.h>

#include "common/diagnostics/log.h"
#include "common/error/error.h"
#include "common/text/utf8.h"
#include "common/thread/lock.h"
#include "net/curl/handle.h"

namespace Http::Curl {
namespace {

const char* NullIfEmpty(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

void LogContextFailure(const std::string& reason) {
  ZQM_LOG(Common::kLogError, kLogModule, "== ssl_ctx_callback: %s", reason.c_str());
}

}  // namespace

// A new provider resets the state, so the next request loads again. The old list stays until then,
// for handles that already carry the callback.
void GlobalOptions::SetCaProvider(CaProvider provider) {
  const Common::ScopedLock lock(caMutex_);
  caProvider_ = std::move(provider);
  caState_ = caProvider_ ? CaState::NotLoaded : CaState::NoProvider;
}

void GlobalOptions::SetProxy(const OstrelClient::ProxySettings& proxy) {
  proxy_ = proxy.Host.empty() ? "" : proxy.Host + ':' + std::to_string(proxy.Port);
  proxyUser_ = proxy.Login;
  proxyPassword_ = proxy.Password;
}

void GlobalOptions::Apply(Handle& handle) {
  ApplyTls(handle);
  // The last value set on a handle counts, so this limit, like the HTTPS-only rule below, holds
  // only if Apply runs after RequestScope::Prepare.
  if (totalTimeout_.count() != 0) handle.SetTimeout(totalTimeout_);
  handle.FollowRedirects();
  ApplyProxy(handle);
  if (!defaultProtocol_.empty()) handle.SetDefaultProtocol(defaultProtocol_);
  if (!pinnedPublicKey_.empty()) {
    // Comes after the configured default protocol in order to replace it.
    handle.SetDefaultProtocol("https");
    handle.Set(CURLOPT_PROTOCOLS_STR, "https");
  }
  if (cookieEngine_) handle.Set(CURLOPT_COOKIEFILE, "");
}

void GlobalOptions::ApplyTls(Handle& handle) {
  const CaState state = caState_;
  if (state == CaState::NotLoaded) LoadCaList();

  handle.Set(CURLOPT_SSL_VERIFYPEER, verifyPeer_);
  // Any number but 0 becomes 2, with which libcurl compares the certificate's name with the host.
  handle.Set(CURLOPT_SSL_VERIFYHOST, verifyHost_ != 0 ? 2L : 0L);
  if (state != CaState::NoProvider) {
    const curl_ssl_ctx_callback ssl_ctx_callback = [](CURL*, void* context, void* self) noexcept {
      try {
        const bool added =
            static_cast<GlobalOptions*>(self)->AddCaListTo(*static_cast<SSL_CTX*>(context));
        return added ? CURLE_OK : CURLE_ABORTED_BY_CALLBACK;
      } catch (...) {
        return CURLE_ABORTED_BY_CALLBACK;
      }
    };
    handle.Set(CURLOPT_SSL_CTX_FUNCTION, ssl_ctx_callback);
    handle.Set(CURLOPT_SSL_CTX_DATA, this);
  } else if (!caFile_.empty()) {
    handle.Set(CURLOPT_CAINFO, caFile_);
    // libcurl's built-in directory would stay trusted beside the file.
    handle.Set(CURLOPT_CAPATH, nullptr);
  }
  if (!pinnedPublicKey_.empty()) handle.Set(CURLOPT_PINNEDPUBLICKEY, pinnedPublicKey_);
}

void GlobalOptions::ApplyProxy(Handle& handle) const {
  // Set even when empty: that makes libcurl ignore the environment.
  handle.Set(CURLOPT_PROXY, proxy_);
  if (proxy_.empty()) return;
  handle.Set(CURLOPT_PROXYUSERNAME, NullIfEmpty(proxyUser_));
  handle.Set(CURLOPT_PROXYPASSWORD, NullIfEmpty(proxyPassword_));
  if (!proxyUser_.empty()) handle.Set(CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
  handle.Set(CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
}

void GlobalOptions::LoadCaList() {
  const Common::ScopedLock lock(caMutex_);
  if (caState_ != CaState::NotLoaded) return;
  // The provider runs under the mutex, so simultaneous first requests wait and then find Loaded.
  // If it throws, the state stays NotLoaded and the next request asks again.
  caList_ = std::make_shared<const CaDataEntry>(caProvider_());
  caState_ = CaState::Loaded;
}

bool GlobalOptions::AddCaListTo(SSL_CTX& context) try {
  Common::UniqueLock lock(caMutex_);
  // The copy keeps the list alive after the unlock, even if another thread loads a new one, and no
  // thread waits while the store is filled.
  const std::shared_ptr<const CaDataEntry> list = caList_;
  lock.unlock();

  X509_STORE* const store = SSL_CTX_get_cert_store(&context);
  if (store == nullptr || !list) {
    LogContextFailure("not ready");
    return false;
  }
  PopulateX509Store(*store, *list);
  return true;
} catch (const Common::Error& error) {
  LogContextFailure(Common::ConvertToUtf8(error.GetText()));
  return false;
}

}  // namespace Http::Curl
