#pragma once

#include <string>
#include <string_view>

#include <curl/curl.h>

namespace Http::Curl {

inline constexpr char kLogModule[] = "curl";

// Writes libcurl's account of one request to the verbose log. It leaves out bodies, the passwords
// of addresses and the values of authorization and cookie headers.
// Not thread-safe: libcurl calls it on the thread that performs the request.
class DebugLog {
 public:
  // `self` is a DebugLog.
  static int DebugCallback(CURL*, curl_infotype kind, char* data, std::size_t size,
                           void* self) noexcept;

 private:
  void Write(curl_infotype kind, std::string_view data);
  std::string RedactHeaders(std::string_view lines);

  std::string unfinishedLine_;  // A long request head comes in pieces.
  bool inSecretHeader_ = false;
};

}  // namespace Http::Curl
