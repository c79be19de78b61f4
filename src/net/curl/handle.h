// libcurl's objects with owners. For this folder's sources only.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <curl/curl.h>

#include "common/non_copyable.h"
#include "net/curl/debug_log.h"

namespace Http::Curl {

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
  void operator()(curl_mime* form) const { curl_mime_free(form); }
  void operator()(char* text) const { curl_free(text); }
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

template <typename Object>
using CurlPtr = std::unique_ptr<Object, CurlDeleter>;

// The cookies, DNS entries, TLS sessions and connections that a transport's requests share.
// Thread-safe: libcurl takes its locks around every use of the shared data.
class Share : Common::NonCopyable {
 public:
  // Throws kInitFailed.
  Share();
  ~Share();

  CURLSH* Get() const { return share_; }

 private:
  static void ShareLock(CURL*, curl_lock_data data, curl_lock_access, void* self);
  static void ShareUnlock(CURL*, curl_lock_data data, void* self);
  std::mutex* FindMutex(curl_lock_data data);

  std::array<std::mutex, CURL_LOCK_DATA_LAST - 1> mutexes_;
  CURLSH* share_ = nullptr;
};

// The easy handle of one request.
//
// An option that libcurl refuses would send the request elsewhere or with less protection. So the
// first refusal is remembered, and Perform returns it without sending anything.
// Not thread-safe: one request on one thread at a time.
class Handle : Common::NonCopyable {
 public:
  // Throws kInitFailed.
  Handle();

  CURL* Get() const { return handle_.get(); }

  // libcurl copies texts, except that of CURLOPT_POSTFIELDS.
  void Set(CURLoption option, long number) { Check(curl_easy_setopt(Get(), option, number)); }
  void Set(CURLoption option, const std::string& text);
  void Set(CURLoption option, std::nullptr_t) { Set(option, static_cast<void*>(nullptr)); }
  template <typename Target>
  void Set(CURLoption option, Target* pointer) {
    Check(curl_easy_setopt(Get(), option, pointer));
  }

  void Check(CURLcode result) {
    if (setupResult_ == CURLE_OK) setupResult_ = result;
  }

  CURLcode Perform() { return setupResult_ != CURLE_OK ? setupResult_ : curl_easy_perform(Get()); }

  // 0 when libcurl has no value.
  template <typename Value>
  Value GetInfo(CURLINFO info) const {
    Value value{};
    return curl_easy_getinfo(Get(), info, &value) == CURLE_OK ? value : Value{};
  }

  // What the request's scope reads back, as it follows redirects itself: libcurl's own following
  // stays off, so that the URL that is judged is the one that is requested.
  void FollowRedirects() { followsRedirects_ = true; }
  bool FollowsRedirects() const { return followsRedirects_; }
  // For the whole request, its redirects included. 0 is no limit.
  void SetTimeout(std::chrono::seconds timeout) {
    timeout_ = timeout;
    Set(CURLOPT_TIMEOUT, static_cast<long>(timeout.count()));
  }
  std::chrono::seconds GetTimeout() const { return timeout_; }
  // The scheme of an address that names none. Empty lets libcurl guess it from the host.
  void SetDefaultProtocol(std::string protocol) { defaultProtocol_ = std::move(protocol); }
  const std::string& GetDefaultProtocol() const { return defaultProtocol_; }

  // Percent-encodes all but the unreserved characters. Throws kEscapeFailed.
  std::string Escape(const std::string& text) const;

 private:
  DebugLog debugLog_;  // Still written while the handle is cleaned up.
  CurlPtr<CURL> handle_;
  CURLcode setupResult_ = CURLE_OK;
  bool followsRedirects_ = false;
  std::chrono::seconds timeout_{0};
  std::string defaultProtocol_;
};

}  // namespace Http::Curl
