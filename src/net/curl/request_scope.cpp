/*
 * Carries out one HTTP request: builds its URL and options, sends it, follows redirects itself and
 * collects the response or a described error. Headers and a body or form are attached first, then
 * Prepare sets the handle's options, and PerformRequest runs Send and delivers the outcome. Setup
 * errors do not stop these steps; they wait in the handle, whose Perform then returns the first
 * one without sending. During a transfer, libcurl's callbacks fill result_ through the pointer to
 * the scope. carriesSecrets_, set while attaching and preparing, decides later whether a redirect
 * may leave the first origin.
 */
#include "net/curl/request_scope.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>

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
// A default only: GlobalOptions::Apply replaces it when it has a limit of its own.
constexpr std::chrono::seconds kTotalTimeout{120};
constexpr std::string_view kSetCookie = "Set-Cookie";

bool IsHttps(std::string_view scheme) { return Common::EqualsIgnoringAsciiCase(scheme, "https"); }

// Names the port unless it is the scheme's own.
std::string DescribeServer(const std::string& address, std::uint32_t port) {
  const bool isDefault = (port == 443 && address.starts_with("https://")) ||
                         (port == 80 && address.starts_with("http://"));
  return isDefault ? address : address + ':' + std::to_string(port);
}

// A header with one of these names ties the request to its first origin.
bool IsCredentialHeader(std::string_view name) {
  return Common::EqualsIgnoringAsciiCase(name, kAuthorizationHeader) ||
         Common::EqualsIgnoringAsciiCase(name, "Cookie");
}

// What libcurl uses to read the URL that it is given to request.
constexpr unsigned kAsLibcurlReadsIt = CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME;

// The statuses that send a request elsewhere.
bool IsRedirect(long status) {
  // Other statuses, such as 300 or 304, are handed to the caller as the final response, even with
  // a Location header.
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// As libcurl tells an address that names its scheme, before it adds the default one.
bool NamesScheme(std::string_view url) {
  const auto end = std::find_if_not(url.begin(), url.end(), [](char c) {
    return Common::IsAsciiLetter(c) || Common::IsAsciiDigit(c) || c == '+' || c == '-' || c == '.';
  });
  return end != url.begin() && std::string_view(end, url.end()).starts_with(":/");
}

// Leaves `text` alone on failure. A URL without a port yields its scheme's default, such as "443"
// for HTTPS, so that SameOrigin can compare ports as plain text.
CURLUcode GetPart(CURLU* url, CURLUPart part, std::string& text) {
  char* value = nullptr;
  const CURLUcode result =
      curl_url_get(url, part, &value, part == CURLUPART_PORT ? CURLU_DEFAULT_PORT : 0);
  const CurlPtr<char> owner(value);
  if (result == CURLUE_OK) text = value;
  return result;
}

// The origin of a URL as libcurl reads it to request it, or why libcurl would refuse it.
CURLcode ReadOrigin(const std::string& url, Origin& origin) {
  // On failure `origin` may be half filled, so a caller must not use it then.
  const CurlPtr<CURLU> parsed(curl_url());
  if (!parsed) return CURLE_OUT_OF_MEMORY;
  if (curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), kAsLibcurlReadsIt) != CURLUE_OK ||
      GetPart(parsed.get(), CURLUPART_SCHEME, origin.scheme) != CURLUE_OK) {
    return CURLE_URL_MALFORMAT;
  }
  if (!IsHttps(origin.scheme) && !Common::EqualsIgnoringAsciiCase(origin.scheme, "http")) {
    return CURLE_UNSUPPORTED_PROTOCOL;
  }
  if (GetPart(parsed.get(), CURLUPART_HOST, origin.host) != CURLUE_OK ||
      GetPart(parsed.get(), CURLUPART_PORT, origin.port) != CURLUE_OK) {
    return CURLE_URL_MALFORMAT;
  }
  return CURLE_OK;
}

bool SameOrigin(const Origin& origin, const Origin& other) {
  return Common::EqualsIgnoringAsciiCase(origin.scheme, other.scheme) &&
         Common::EqualsIgnoringAsciiCase(origin.host, other.host) && origin.port == other.port;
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
  // The explicit length 3 puts the null character into the set. A line break would let a value
  // start a header of its own, and a null would cut the line short.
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
  // curl_slist_append returns the head of the list, which changes only with the first entry.
  // Resetting to the same head later would free the list in use. After a failed append, headers_
  // still owns the earlier entries.
  if (!headers_) headers_.reset(list);
}

void RequestScope::AttachBody() {
  carriesSecrets_ = true;
  // libcurl keeps only the pointer, so the body must stay unchanged until the last redirect is
  // done. The size is set as well because the bytes may contain zeros, at which libcurl would
  // otherwise stop.
  handle_.Set(CURLOPT_POSTFIELDS, DataOf(request_.body));
  handle_.Set(CURLOPT_POSTFIELDSIZE, std::ssize(request_.body));
}

void RequestScope::AttachForm(const FilePart& part) {
  carriesSecrets_ = true;
  // The content type becomes a header line inside the form, so it obeys the rules for headers.
  CheckHeaderText(part.contentType);
  form_.reset(curl_mime_init(handle_.Get()));
  curl_mimepart* const entry = curl_mime_addpart(form_.get());
  // If the form or its entry could not be created, `entry` is null; libcurl answers that with an
  // error, which Check records.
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
    // The exchange yields '?' for the first pair and '&' for the later ones, as in "?a=1&b=2".
    url += std::exchange(separator, '&') + handle_.Escape(key) + '=' + handle_.Escape(value);
  }
  return url;
}

void RequestScope::Prepare() {
  url_ = MakeRequestUrl(server_.address);
  shownUrl_ = Common::HidePassword(MakeRequestUrl(Common::HidePassword(server_.address)));
  // If hiding changed the URL, it contains a password and counts as a secret, like a credential
  // header.
  if (shownUrl_ != url_) carriesSecrets_ = true;

  // The address comes from a caller, and a redirect carries the body with it.
  handle_.Set(CURLOPT_PROTOCOLS_STR, "http,https");
  handle_.Set(CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  handle_.SetTimeout(kTotalTimeout);
  // Passes the head of the list as it is now. If the list is still empty, this is null, and
  // headers added afterwards would not be sent.
  handle_.Set(CURLOPT_HTTPHEADER, headers_.get());
  handle_.Set(CURLOPT_ERRORBUFFER, errorBuffer_);
  handle_.Set(CURLOPT_WRITEFUNCTION, WriteCallback);
  handle_.Set(CURLOPT_WRITEDATA, this);
  handle_.Set(CURLOPT_HEADERFUNCTION, HeaderCallback);
  handle_.Set(CURLOPT_HEADERDATA, this);
  if (request_.progress) {
    // libcurl calls no progress function while NOPROGRESS has its default of 1.
    handle_.Set(CURLOPT_NOPROGRESS, 0L);
    handle_.Set(CURLOPT_XFERINFOFUNCTION, ProgressCallback);
    handle_.Set(CURLOPT_XFERINFODATA, this);
  }
}

// With the scheme and the port in the text, no option of libcurl changes where it goes.
CURLcode RequestScope::MakeFirstUrl(std::string& url) const {
  std::string text = url_;
  if (const std::string& protocol = handle_.GetDefaultProtocol();
      !protocol.empty() && !NamesScheme(text)) {
    text.insert(0, protocol + "://");
  }
  const CurlPtr<CURLU> parsed(curl_url());
  if (!parsed) return CURLE_OUT_OF_MEMORY;
  if (curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), kAsLibcurlReadsIt) != CURLUE_OK) {
    return CURLE_URL_MALFORMAT;
  }
  if (server_.port > std::numeric_limits<std::uint16_t>::max() ||
      (server_.port != 0 && curl_url_set(parsed.get(), CURLUPART_PORT,
                                         std::to_string(server_.port).c_str(), 0) != CURLUE_OK)) {
    return CURLE_BAD_FUNCTION_ARGUMENT;
  }
  return GetPart(parsed.get(), CURLUPART_URL, url) == CURLUE_OK ? CURLE_OK : CURLE_URL_MALFORMAT;
}

TransportResult RequestScope::PerformRequest() {
  using Clock = std::chrono::steady_clock;
  static std::atomic<unsigned long long> counter = 0;
  // The number is unique in the process and pairs the "+" line of a request with its "-" line when
  // several run at once.
  const unsigned long long number = ++counter;
  const Clock::time_point start = Clock::now();
  ZQM_LOG(Common::kLogInfo, kLogModule, "[%llu] +%s %s", number, method_, shownUrl_.c_str());

  const Common::Error error = Send();
  // Success means that a response arrived, whatever its status: a 404 gets here too. After a
  // failure no status is read.
  if (error.IsSuccess()) ReadStatistics();
  if (result_.code != 0) {
    const unsigned long long elapsed = (Clock::now() - start) / std::chrono::milliseconds(1);
    ZQM_LOG(Common::kLogInfo, kLogModule, "[%llu] -%s %s, code: %ld, elapsed time %llums", number,
            method_, shownUrl_.c_str(), result_.code, elapsed);
  }

  // A completion function receives errors as well, so nothing is thrown for them and the caller
  // gets only the kHandedOver code. Without one, a failure is logged and thrown.
  if (request_.completion) {
    request_.completion(error, result_);
    return {.code = Transport::kHandedOver};
  }
  if (error.IsFailure()) {
    const Logging_Tracer* const tracer = Logging_GetTracer();
    tracer->error(tracer, 0, Common::kLogError, error);
    error.ThrowErrorCopy();
  }
  // Moves the result out, so a scope serves a single request.
  return std::move(result_);
}

Common::Error RequestScope::Send() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + handle_.GetTimeout();
  std::string url;
  CURLcode result = MakeFirstUrl(url);
  if (result == CURLE_OK) result = ReadOrigin(url, origin_);
  // A bad address needs no exit of its own: Perform returns the recorded error at once, and the
  // loop ends in its first round.
  handle_.Check(result);
  Origin current = origin_;
  // Between rounds only the URL and the time limit change, so each hop repeats the method, the
  // headers and the body.
  for (int redirects = 0;; ++redirects) {
    handle_.Set(CURLOPT_URL, url);
    result = handle_.Perform();
    const char* const next = handle_.GetInfo<char*>(CURLINFO_REDIRECT_URL);
    if (result != CURLE_OK || !handle_.FollowsRedirects() || next == nullptr ||
        !IsRedirect(handle_.GetInfo<long>(CURLINFO_RESPONSE_CODE))) {
      return MakeError(result);
    }
    // Copied before the handle is used again, because `next` points into libcurl's memory.
    url = next;
    if (Common::Error refusal = JudgeRedirect(url, redirects, current); refusal.IsFailure()) {
      return refusal;
    }
    // libcurl times each transfer anew, so the time of this hop has to be added up before the next
    // one starts.
    redirectMicroseconds_ += handle_.GetInfo<curl_off_t>(CURLINFO_TOTAL_TIME_T);
    // Drops the body of the redirect response. Its headers go when StoreHeader sees the next
    // status line.
    result_.body.clear();
    if (handle_.GetTimeout().count() != 0) {
      // Rounded up, because libcurl takes 0 as no limit: 0.4 ms left becomes 1 ms. With a limit of
      // 120 s of which 45 s are used, the next hop gets 75000 ms.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        return Refuse(CURLE_OPERATION_TIMEDOUT, "Timed out at a redirect to ", url);
      }
      handle_.Set(CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    }
  }
}

Common::Error RequestScope::JudgeRedirect(const std::string& target, int redirects,
                                          Origin& current) const {
  // `redirects` counts from 0, so exactly kMaxRedirects are followed and the next one is refused.
  if (redirects == kMaxRedirects) {
    return Refuse(CURLE_TOO_MANY_REDIRECTS, "Refused to follow one redirect too many, to ", target);
  }
  Origin next;
  if (const CURLcode unreadable = ReadOrigin(target, next); unreadable != CURLE_OK) {
    return Refuse(unreadable, "Refused to follow a redirect to an unusable address: ", target);
  }
  // The first origin counts: no redirect that got this far has left it.
  if ((carriesSecrets_ || request_.staysInOrigin) && !SameOrigin(origin_, next)) {
    // libcurl itself did not fail, hence CURLE_OK beside a cause of our own. The MakeError with a
    // cause still builds an error from it, while the one with a single argument would report
    // success. With secrets, even a step from HTTP to HTTPS on the same host is refused, as the
    // scheme is part of the origin.
    return Refuse(kRedirectLeavesOrigin, CURLE_OK,
                  carriesSecrets_
                      ? "Refused to follow a redirect to another origin with the body or the "
                        "credentials: "
                      : "Refused to follow a redirect to another origin: ",
                  target);
  }
  // Compares with the previous hop and not with the first: in a chain from HTTP to HTTPS and back
  // to HTTP, the last step is refused.
  if (IsHttps(current.scheme) && !IsHttps(next.scheme)) {
    return Refuse(CURLE_UNSUPPORTED_PROTOCOL, "Refused to follow a redirect from HTTPS to ",
                  target);
  }
  current = std::move(next);
  return {};
}

Common::Error RequestScope::Refuse(Common::ErrorCode cause, CURLcode result,
                                   std::string_view reason, const std::string& target) const {
  // The target comes from the server and ends up in the error text, so its password is hidden as
  // well.
  return MakeError(result, cause, std::string(reason) + Common::HidePassword(target));
}

Common::Error RequestScope::Refuse(CURLcode result, std::string_view reason,
                                   const std::string& target) const {
  return Refuse(LibraryCode(result), result, reason, target);
}

// The times of the last response count from the start of the first, as libcurl counts them when it
// follows redirects itself.
void RequestScope::ReadStatistics() {
  const curl_off_t before = redirectMicroseconds_;
  const auto since = [this, before](CURLINFO info) -> std::int64_t {
    const auto time = handle_.GetInfo<curl_off_t>(info);
    // 0 means that the phase did not take place, such as a TLS handshake over plain HTTP, and must
    // stay 0. Otherwise 300000 µs of redirects and 200000 µs in the last transfer give 500000, a
    // totalTime of 0.5 s.
    return time == 0 ? 0 : before + time;
  };
  result_.code = handle_.GetInfo<long>(CURLINFO_RESPONSE_CODE);
  result_.totalTime = static_cast<double>(since(CURLINFO_TOTAL_TIME_T)) / 1e6;
  if (!request_.collectTimings) return;
  result_.timings = {
      .nameLookup = since(CURLINFO_NAMELOOKUP_TIME_T),
      .connect = since(CURLINFO_CONNECT_TIME_T),
      .tlsHandshake = since(CURLINFO_APPCONNECT_TIME_T),
      .readyToTransfer = since(CURLINFO_PRETRANSFER_TIME_T),
      .firstByte = since(CURLINFO_STARTTRANSFER_TIME_T),
      .redirects = before,
  };
}

Common::Error RequestScope::MakeError(CURLcode result) const {
  if (result == CURLE_OK) return {};
  return MakeError(result, LibraryCode(result),
                   errorBuffer_[0] != '\0' ? errorBuffer_ : curl_easy_strerror(result));
}

Common::Error RequestScope::MakeError(CURLcode result, Common::ErrorCode cause,
                                      std::string_view reason) const {
  const std::string address = Common::HidePassword(server_.address);
  const Common::Error described(
      cause,
      Common::FormatMessage(ServerFailureKey, DescribeServer(address, server_.port), reason));
  // The outer error describes the request, and its reason names the server and the cause. Both use
  // the address and the URL with passwords hidden.
  return Common::Error(kRequestFailed, RequestFailedKey,
                       {{"requestType", method_},
                        {"uri", shownUrl_},
                        {"host", address},
                        {"port", server_.port},
                        {"curlResult", static_cast<int>(result)}})
      .WithReason(described);
}

void RequestScope::StoreHeader(std::string_view line) {
  // The last response's headers replace the earlier ones, but cookies set on the way are kept.
  if (line.starts_with("HTTP/")) {
    // A further response, after a redirect or an interim status.
    std::erase_if(result_.headers, [](const auto& header) { return header.first != kSetCookie; });
    return;
  }
  const std::size_t colon = line.find(':');
  // Also skips the blank line that ends the headers.
  if (colon == std::string_view::npos) return;

  std::string_view value = line.substr(colon + 1);
  value = value.substr(0, value.find_last_not_of(" \t\r\n") + 1);
  // For an empty value find_first_not_of gives npos, which min turns into 0, so nothing is
  // removed.
  value.remove_prefix(std::min(value.find_first_not_of(' '), value.size()));

  const auto [header, isNew] = result_.headers.try_emplace(std::string(line.substr(0, colon)));
  if (header->first == kSetCookie) {
    // Repeated headers are joined: values "a" and "b" become "a, b", whereas cookies "a=1" and
    // "b=2" become "a=1;b=2;", as a cookie's date may contain a comma.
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
  // No exception may pass through libcurl's C code. This value makes the transfer fail instead,
  // for example when memory runs out.
  return CURL_WRITEFUNC_ERROR;
}

std::size_t RequestScope::HeaderCallback(char* data, std::size_t size, std::size_t count,
                                         void* self) noexcept try {
  static_cast<RequestScope*>(self)->StoreHeader({data, size * count});
  return size * count;
} catch (...) {
  return CURL_WRITEFUNC_ERROR;
}

int RequestScope::ProgressCallback(void* self, curl_off_t downloadTotal, curl_off_t downloadNow,
                                   curl_off_t uploadTotal, curl_off_t uploadNow) noexcept try {
  bool cancel = false;
  static_cast<RequestScope*>(self)->request_.progress(downloadTotal, downloadNow, uploadTotal,
                                                      uploadNow, cancel);
  // True becomes 1, and any value but 0 makes libcurl abort the transfer. An exception from the
  // progress function cancels in the same way.
  return cancel;
} catch (...) {
  return 1;
}

}  // namespace Http::Curl::CurlDetails
