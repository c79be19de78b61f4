#include "net/curl/request_scope.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "common/diagnostics/log.h"
#include "common/text/format_message.h"
#include "common/text/strings.h"
#include "net/errors.h"
#include "net/header_names.h"
#include "net/messages.h"
#include "net/server_address.h"

namespace Http::Curl::CurlDetails {
namespace {

constexpr long kConnectTimeoutSeconds = 20;
constexpr long kTotalTimeoutSeconds = 120;
constexpr std::string_view kSetCookie = "Set-Cookie";

bool IsHttps(std::string_view url) {
  constexpr std::string_view kScheme = "https:";
  return Common::EqualsIgnoringAsciiCase(url.substr(0, kScheme.size()), kScheme);
}

// Names the port unless it is the scheme's own.
std::string DescribeServer(const std::string& address, std::uint32_t port) {
  const bool isDefault = (port == 443 && address.starts_with("https://")) ||
                         (port == 80 && address.starts_with("http://"));
  return isDefault ? address : address + ':' + std::to_string(port);
}

bool IsCredentialHeader(std::string_view name) {
  return Common::EqualsIgnoringAsciiCase(name, kAuthorizationHeader) ||
         Common::EqualsIgnoringAsciiCase(name, "Cookie");
}

// "scheme:" or "//" before anything else.
bool IsAbsoluteReference(std::string_view reference) {
  if (reference.starts_with("//")) return true;
  const std::size_t colon = reference.find(':');
  return colon != std::string_view::npos && colon > 0 &&
         std::all_of(reference.begin(), reference.begin() + static_cast<std::ptrdiff_t>(colon),
                     [](char c) {
                       return Common::IsAsciiLetter(c) || Common::IsAsciiDigit(c) || c == '+' ||
                              c == '-' || c == '.';
                     });
}

struct Origin {
  std::string scheme;
  std::string host;
  std::string port;
};

// Nothing when the URL does not parse.
std::optional<Origin> OriginOf(CURLU* url) {
  Origin origin;
  for (auto [part, text] :
       {std::pair(CURLUPART_SCHEME, &origin.scheme), std::pair(CURLUPART_HOST, &origin.host),
        std::pair(CURLUPART_PORT, &origin.port)}) {
    char* value = nullptr;
    if (curl_url_get(url, part, &value, CURLU_DEFAULT_PORT) != CURLUE_OK) return std::nullopt;
    const CurlPtr<char> owner(value);
    *text = value;
  }
  return origin;
}

// libcurl is handed "" in place of null, which would make it read standard input.
const char* DataOf(const std::vector<std::uint8_t>& bytes) {
  return bytes.empty() ? "" : reinterpret_cast<const char*>(bytes.data());
}

}  // namespace

RequestScope::RequestScope(const char* method, const ServerAddress& server,
                           const TransportRequest& request)
    : method_(method), server_(server), request_(request) {
  result_.server = server;
}

void RequestScope::CheckHeaderText(std::string_view text) {
  if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    handle_.Check(CURLE_BAD_FUNCTION_ARGUMENT);
  }
}

void RequestScope::AddHeader(const std::string& name, const std::string& value) {
  if (IsCredentialHeader(name)) carriesSecrets_ = true;
  const std::string line = name + ": " + value;
  CheckHeaderText(line);
  curl_slist* const list = curl_slist_append(headers_.get(), line.c_str());
  if (list == nullptr) return handle_.Check(CURLE_OUT_OF_MEMORY);
  if (!headers_) headers_.reset(list);
}

void RequestScope::AttachBody() {
  carriesSecrets_ = true;
  handle_.Set(CURLOPT_POSTFIELDS, DataOf(request_.body));
  handle_.Set(CURLOPT_POSTFIELDSIZE, std::ssize(request_.body));
}

void RequestScope::AttachForm(const FilePart& part) {
  carriesSecrets_ = true;
  CheckHeaderText(part.contentType);
  form_.reset(curl_mime_init(handle_.Get()));
  curl_mimepart* const entry = curl_mime_addpart(form_.get());
  handle_.Check(curl_mime_name(entry, part.name.empty() ? "filepart" : part.name.c_str()));
  handle_.Check(curl_mime_filename(entry, part.fileName.c_str()));
  if (!part.contentType.empty()) handle_.Check(curl_mime_type(entry, part.contentType.c_str()));
  handle_.Check(curl_mime_data(entry, DataOf(part.data), part.data.size()));
  handle_.Set(CURLOPT_MIMEPOST, form_.get());
}

std::string RequestScope::MakeRequestUrl(std::string address) const {
  std::string url = std::move(address);
  std::string_view path = request_.path;
  if (!url.empty() && !path.empty()) {
    if (!url.ends_with('/')) url += '/';
    if (path.starts_with('/')) path.remove_prefix(1);
  }
  url += path;
  char separator = '?';
  for (const auto& [key, value] : request_.query) {
    url += std::exchange(separator, '&') + handle_.Escape(key) + '=' + handle_.Escape(value);
  }
  return url;
}

void RequestScope::Prepare() {
  const std::string url = MakeRequestUrl(server_.address);
  shownUrl_ = Common::HidePassword(MakeRequestUrl(Common::HidePassword(server_.address)));
  if (shownUrl_ != url) carriesSecrets_ = true;

  handle_.Set(CURLOPT_URL, url);
  handle_.Set(CURLOPT_PORT, long{server_.port});
  // The address comes from a caller, and a redirect carries the body with it.
  handle_.Set(CURLOPT_PROTOCOLS_STR, "http,https");
  handle_.Set(CURLOPT_REDIR_PROTOCOLS_STR, IsHttps(url) ? "https" : "http,https");
  handle_.Set(CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  handle_.Set(CURLOPT_TIMEOUT, kTotalTimeoutSeconds);
  handle_.Set(CURLOPT_HTTPHEADER, headers_.get());
  handle_.Set(CURLOPT_ERRORBUFFER, errorBuffer_);
  handle_.Set(CURLOPT_WRITEFUNCTION, WriteCallback);
  handle_.Set(CURLOPT_WRITEDATA, this);
  handle_.Set(CURLOPT_HEADERFUNCTION, HeaderCallback);
  handle_.Set(CURLOPT_HEADERDATA, this);
  if (request_.progress) {
    handle_.Set(CURLOPT_NOPROGRESS, 0L);
    handle_.Set(CURLOPT_XFERINFOFUNCTION, ProgressCallback);
    handle_.Set(CURLOPT_XFERINFODATA, this);
  }
}

TransportResult RequestScope::PerformRequest() {
  using Clock = std::chrono::steady_clock;
  static std::atomic<unsigned long long> counter = 0;
  const unsigned long long number = ++counter;
  const Clock::time_point start = Clock::now();
  ZQM_LOG(Common::kLogInfo, kLogModule, "[%llu] +%s %s", number, method_, shownUrl_.c_str());

  const Common::Error error = MakeError(handle_.Perform());
  if (error.IsSuccess()) ReadStatistics();
  if (result_.code != 0) {
    const unsigned long long elapsed = (Clock::now() - start) / std::chrono::milliseconds(1);
    ZQM_LOG(Common::kLogInfo, kLogModule, "[%llu] -%s %s, code: %ld, elapsed time %llums", number,
            method_, shownUrl_.c_str(), result_.code, elapsed);
  }

  if (request_.completion) {
    request_.completion(error, result_);
    return {.code = Transport::kHandedOver};
  }
  if (error.IsFailure()) {
    const Logging_Tracer* const tracer = Logging_GetTracer();
    tracer->error(tracer, 0, Common::kLogError, error);
    error.ThrowErrorCopy();
  }
  return std::move(result_);
}

void RequestScope::ReadStatistics() {
  result_.code = handle_.GetInfo<long>(CURLINFO_RESPONSE_CODE);
  result_.totalTime = handle_.GetInfo<double>(CURLINFO_TOTAL_TIME);
  if (!request_.collectTimings) return;
  result_.timings = {
      .nameLookup = handle_.GetInfo<curl_off_t>(CURLINFO_NAMELOOKUP_TIME_T),
      .connect = handle_.GetInfo<curl_off_t>(CURLINFO_CONNECT_TIME_T),
      .tlsHandshake = handle_.GetInfo<curl_off_t>(CURLINFO_APPCONNECT_TIME_T),
      .readyToTransfer = handle_.GetInfo<curl_off_t>(CURLINFO_PRETRANSFER_TIME_T),
      .firstByte = handle_.GetInfo<curl_off_t>(CURLINFO_STARTTRANSFER_TIME_T),
      .redirects = handle_.GetInfo<curl_off_t>(CURLINFO_REDIRECT_TIME_T),
  };
}

Common::Error RequestScope::MakeError(CURLcode result) const {
  if (result == CURLE_OK) return {};
  const std::string address = Common::HidePassword(server_.address);
  std::string reason = errorBuffer_[0] != '\0' ? errorBuffer_ : curl_easy_strerror(result);
  if (!refusedRedirect_.empty()) {
    result = CURLE_TOO_MANY_REDIRECTS;
    reason = "Refused to follow a redirect to another origin with the body or the credentials: " +
             Common::HidePassword(refusedRedirect_);
  }
  const Common::Error cause(
      LibraryCode(result),
      Common::FormatMessage(ServerFailureKey, DescribeServer(address, server_.port), reason));
  return Common::Error(kRequestFailed, RequestFailedKey,
                       {{"requestType", method_},
                        {"uri", shownUrl_},
                        {"host", address},
                        {"port", server_.port},
                        {"curlResult", static_cast<int>(result)}})
      .WithReason(cause);
}

bool RequestScope::TrackRedirect(std::string_view line) {
  if (line.starts_with("HTTP/")) {
    const std::size_t blank = line.find(' ');
    status_ = blank == std::string_view::npos
                  ? 0
                  : std::atol(std::string(line.substr(blank + 1, 3)).c_str());
    location_.clear();
    return true;
  }
  const std::size_t colon = line.find(':');
  if (colon != std::string_view::npos) {
    if (Common::EqualsIgnoringAsciiCase(line.substr(0, colon), "Location")) {
      location_ = Common::Trim(line.substr(colon + 1));
    }
    return true;
  }
  // The blank line after the headers: libcurl would now follow the redirect.
  const bool isRedirect = status_ >= 300 && status_ <= 399 && !location_.empty();
  if (!isRedirect || !carriesSecrets_ || !handle_.FollowsRedirects() || !LeavesOrigin(location_)) {
    return true;
  }
  refusedRedirect_ = location_;
  return false;
}

// The first origin counts: no redirect that got this far has left it.
bool RequestScope::LeavesOrigin(std::string_view location) const {
  if (!IsAbsoluteReference(location)) return false;
  const char* const current = handle_.GetInfo<char*>(CURLINFO_EFFECTIVE_URL);
  const CurlPtr<CURLU> url(curl_url());
  if (current == nullptr || !url ||
      curl_url_set(url.get(), CURLUPART_URL, current, CURLU_GUESS_SCHEME) != CURLUE_OK) {
    return true;
  }
  std::optional<Origin> before = OriginOf(url.get());
  if (before && server_.port != 0) before->port = std::to_string(server_.port);
  const std::string target(location);
  if (!before ||
      curl_url_set(url.get(), CURLUPART_URL, target.c_str(), CURLU_GUESS_SCHEME) != CURLUE_OK) {
    return true;
  }
  const std::optional<Origin> after = OriginOf(url.get());
  return !after || !Common::EqualsIgnoringAsciiCase(before->scheme, after->scheme) ||
         !Common::EqualsIgnoringAsciiCase(before->host, after->host) || before->port != after->port;
}

void RequestScope::StoreHeader(std::string_view line) {
  if (line.starts_with("HTTP/")) {
    // A further response, after a redirect or an interim status.
    std::erase_if(result_.headers, [](const auto& header) { return header.first != kSetCookie; });
    return;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;

  std::string_view value = line.substr(colon + 1);
  value = value.substr(0, value.find_last_not_of(" \t\r\n") + 1);
  value.remove_prefix(std::min(value.find_first_not_of(' '), value.size()));

  const auto [header, isNew] = result_.headers.try_emplace(std::string(line.substr(0, colon)));
  if (header->first == kSetCookie) {
    header->second.append(value) += ';';
  } else {
    header->second.append(isNew ? "" : ", ").append(value);
  }
}

std::size_t RequestScope::WriteCallback(char* data, std::size_t size, std::size_t count,
                                        void* self) noexcept try {
  std::vector<std::uint8_t>& body = static_cast<RequestScope*>(self)->result_.body;
  body.insert(body.end(), data, data + size * count);
  return size * count;
} catch (...) {
  return CURL_WRITEFUNC_ERROR;
}

std::size_t RequestScope::HeaderCallback(char* data, std::size_t size, std::size_t count,
                                         void* self) noexcept try {
  auto* const scope = static_cast<RequestScope*>(self);
  scope->StoreHeader({data, size * count});
  return scope->TrackRedirect({data, size * count}) ? size * count : CURL_WRITEFUNC_ERROR;
} catch (...) {
  return CURL_WRITEFUNC_ERROR;
}

int RequestScope::ProgressCallback(void* self, curl_off_t downloadTotal, curl_off_t downloadNow,
                                   curl_off_t uploadTotal, curl_off_t uploadNow) noexcept try {
  bool cancel = false;
  static_cast<RequestScope*>(self)->request_.progress(downloadTotal, downloadNow, uploadTotal,
                                                      uploadNow, cancel);
  return cancel;
} catch (...) {
  return 1;
}

}  // namespace Http::Curl::CurlDetails
