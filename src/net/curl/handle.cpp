/*
 * Creates and releases libcurl's share and easy handles, and gives the share its locks. Both
 * constructors first make sure that the library is initialized and throw when libcurl gives them
 * no object. Errors in later options do not throw: they collect in the handle until Perform
 * returns the first one.
 */
#include "net/curl/handle.h"

#include "common/diagnostics/assert.h"
#include "common/diagnostics/log.h"
#include "common/error/error.h"
#include "net/errors.h"

namespace Http::Curl {
namespace {

// libcurl counts its users, so this does not disturb the service's own use of it.
bool InitLibrary() {
  // The static object makes this run once, also with several threads. A failure is kept, so later
  // calls return false without another try.
  static const struct Library {
    ~Library() {
      if (ready) curl_global_cleanup();
    }
    bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  } library;
  return library.ready;
}

}  // namespace

Share::Share() : share_(InitLibrary() ? curl_share_init() : nullptr) {
  if (share_ == nullptr) throw Common::Error(kInitFailed, "Failed to initialize curl share");
  for (const curl_lock_data kind : {CURL_LOCK_DATA_COOKIE, CURL_LOCK_DATA_DNS,
                                    CURL_LOCK_DATA_SSL_SESSION, CURL_LOCK_DATA_CONNECT}) {
    curl_share_setopt(share_, CURLSHOPT_SHARE, kind);
  }
  curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, ShareLock);
  curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, ShareUnlock);
  curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
}

Share::~Share() {
  // libcurl refuses to release a share that an easy handle still uses, so the handles must go
  // first.
  if (const CURLSHcode result = curl_share_cleanup(share_); result != CURLSHE_OK) {
    ZQM_LOG(Common::kLogError, kLogModule, "Failed to release curl cache, error %d", result);
  }
}

std::mutex* Share::FindMutex(curl_lock_data data) {
  if (!ZQM_VERIFY(data != CURL_LOCK_DATA_NONE && data < CURL_LOCK_DATA_LAST)) return nullptr;
  // CURL_LOCK_DATA_NONE is 0 and has no mutex, so kind 1 uses element 0 and the last valid kind
  // the last element.
  return &mutexes_[data - 1];
}

void Share::ShareLock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
  // The access mode is ignored: readers exclude each other too, as a plain mutex has no shared
  // mode.
  if (std::mutex* const mutex = static_cast<Share*>(self)->FindMutex(data)) mutex->lock();
}

void Share::ShareUnlock(CURL*, curl_lock_data data, void* self) {
  if (std::mutex* const mutex = static_cast<Share*>(self)->FindMutex(data)) mutex->unlock();
}

Handle::Handle() : handle_(InitLibrary() ? curl_easy_init() : nullptr) {
  if (!handle_) throw Common::Error(kInitFailed, "Failed to initialize curl handle");
  // Otherwise each request swaps the process's SIGPIPE handler, racing with the other threads.
  Set(CURLOPT_NOSIGNAL, 1L);
  // Decided once per handle: raising the log level later does not affect a handle that exists.
  if (Logging_CheckLevel(kLogModule, Common::kLogVerbose)) {
    Set(CURLOPT_DEBUGFUNCTION, DebugLog::DebugCallback);
    Set(CURLOPT_DEBUGDATA, &debugLog_);
    Set(CURLOPT_VERBOSE, 1L);
  }
}

void Handle::Set(CURLoption option, const std::string& text) {
  // c_str() would end at the null character, and libcurl would silently use a shortened value.
  if (text.find('\0') != std::string::npos) return Check(CURLE_BAD_FUNCTION_ARGUMENT);
  Set(option, text.c_str());
}

std::string Handle::Escape(const std::string& text) const {
  // The explicit length lets a null character inside the text come out as %00 instead of ending
  // it.
  const CurlPtr<char> escaped(curl_easy_escape(Get(), text.c_str(), static_cast<int>(text.size())));
  if (!escaped) throw Common::Error(kEscapeFailed, "Failed to escape url string");
  return escaped.get();
}

}  // namespace Http::Curl
