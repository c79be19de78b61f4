// For this folder's sources only.
#pragma once

#include "net/curl/handle.h"
#include "net/transport.h"

namespace Http::Curl::CurlDetails {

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
  // For credentials that are not in a header. A request with a body or credentials follows a
  // redirect to another scheme, host or port not at all: it fails with the redirect error.
  void NoteCredentials() { carriesSecrets_ = true; }
  // Sets the URL, the limits and the callbacks. Throws kEscapeFailed.
  void Prepare();

  // Returns, throws or hands over the outcome as Transport describes.
  TransportResult PerformRequest();

 private:
  static std::size_t WriteCallback(char* data, std::size_t size, std::size_t count,
                                   void* self) noexcept;
  static std::size_t HeaderCallback(char* data, std::size_t size, std::size_t count,
                                    void* self) noexcept;
  static int ProgressCallback(void* self, curl_off_t downloadTotal, curl_off_t downloadNow,
                              curl_off_t uploadTotal, curl_off_t uploadNow) noexcept;

  void CheckHeaderText(std::string_view text);
  std::string MakeRequestUrl(std::string address) const;
  void StoreHeader(std::string_view line);
  // False when the response ends a redirect that the request must not follow.
  bool TrackRedirect(std::string_view line);
  bool LeavesOrigin(std::string_view location) const;
  void ReadStatistics();
  Common::Error MakeError(CURLcode result) const;

  const char* const method_;
  const ServerAddress& server_;
  const TransportRequest& request_;
  std::string shownUrl_;  // Without a password.
  bool carriesSecrets_ = false;
  long status_ = 0;  // Of the response whose headers arrive.
  std::string location_;
  std::string refusedRedirect_;
  TransportResult result_;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
  CurlPtr<curl_slist> headers_;
  CurlPtr<curl_mime> form_;
  Handle handle_;  // Last, as it points to the others.
};

}  // namespace Http::Curl::CurlDetails
