// For this folder's sources only.
#pragma once

#include "net/curl/handle.h"
#include "net/transport.h"

namespace Http::Curl::CurlDetails {

// The scheme, host and port of a URL, as libcurl reads them: where secrets may be carried.
struct Origin {
  std::string scheme;
  std::string host;
  std::string port;
};

// One request, from its set-up to its result. It refers to the constructor's arguments.
// Used only on the thread that sends the request.
class RequestScope : Common::NonCopyable {
 public:
  // Throws kInitFailed.
  RequestScope(const char* method, const ServerAddress& server, const TransportRequest& request);

  Handle& GetHandle() { return handle_; }

  // Headers are sent in the order of the calls. One with CR, LF or NUL fails the request.
  void AddHeader(const std::string& name, const std::string& value);
  void AttachBody();
  void AttachForm(const FilePart& part);
  // For credentials that are not in a header.
  void NoteCredentials() { carriesSecrets_ = true; }
  // Sets the limits and the callbacks, and writes the URL. Throws kEscapeFailed.
  void Prepare();

  // Returns, throws or hands over the outcome as Transport describes.
  //
  // When the handle follows redirects, a 301, 302, 303, 307 or 308 is followed here with the same
  // method and body, up to kMaxRedirects times and within the one time-out; the body of a redirect
  // is dropped. Each URL is read as libcurl reads it and then given to libcurl as it was judged.
  // No redirect is followed from an HTTPS address to one that is not (CURLE_UNSUPPORTED_PROTOCOL),
  // and none to another scheme, host or port by a request with a body or credentials or one that
  // stays in its origin (kRedirectLeavesOrigin): such a redirect fails the request, and nothing is
  // sent to its target.
  TransportResult PerformRequest();

  static constexpr int kMaxRedirects = 30;

 private:
  static std::size_t WriteCallback(char* data, std::size_t size, std::size_t count,
                                   void* self) noexcept;
  static std::size_t HeaderCallback(char* data, std::size_t size, std::size_t count,
                                    void* self) noexcept;
  static int ProgressCallback(void* self, curl_off_t downloadTotal, curl_off_t downloadNow,
                              curl_off_t uploadTotal, curl_off_t uploadNow) noexcept;

  void CheckHeaderText(std::string_view text);
  std::string MakeRequestUrl(std::string address) const;
  CURLcode MakeFirstUrl(std::string& url) const;
  // Sends the request, and again for each redirect that it follows. Returns how the last request
  // failed, or why a redirect is not followed: success only for an answer to give the caller.
  [[nodiscard]] Common::Error Send();
  // Success when the request may follow the redirect from `current` to `target`, which it then
  // becomes; otherwise the refusal.
  [[nodiscard]] Common::Error JudgeRedirect(const std::string& target, int redirects,
                                            Origin& current) const;
  // The failure of the request by a cause that names the refusal and the target. `result` is
  // libcurl's, which may be CURLE_OK.
  Common::Error Refuse(Common::ErrorCode cause, CURLcode result, std::string_view reason,
                       const std::string& target) const;
  Common::Error Refuse(CURLcode result, std::string_view reason, const std::string& target) const;
  void StoreHeader(std::string_view line);
  void ReadStatistics();
  // Success for CURLE_OK; else the failure of the request as libcurl describes it.
  Common::Error MakeError(CURLcode result) const;
  Common::Error MakeError(CURLcode result, Common::ErrorCode cause, std::string_view reason) const;

  const char* const method_;
  const ServerAddress& server_;
  const TransportRequest& request_;
  std::string url_;       // As the caller gave it: the scheme and the port may be missing.
  std::string shownUrl_;  // Without a password.
  bool carriesSecrets_ = false;
  Origin origin_;  // Of the first URL.
  curl_off_t redirectMicroseconds_ = 0;
  TransportResult result_;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
  CurlPtr<curl_slist> headers_;
  CurlPtr<curl_mime> form_;
  Handle handle_;  // Last, as it points to the others.
};

}  // namespace Http::Curl::CurlDetails
