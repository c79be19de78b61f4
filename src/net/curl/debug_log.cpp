/*
 * Turns the events that libcurl reports for a request into verbose log lines. DebugCallback is the
 * C entry point and passes each event to Write, which cuts free text behind the first secret word,
 * sends headers through RedactHeaders and logs only the size of bodies and TLS records. The
 * unfinished line and the secret-header flag live on between calls, so events must come in the
 * order in which libcurl raised them.
 */
#include "net/curl/debug_log.h"

#include <algorithm>

#include "common/diagnostics/log.h"
#include "common/text/strings.h"

namespace Http::Curl {
namespace {

// They cover "Proxy-Authorization" and "Set-Cookie" too.
constexpr std::string_view kSecretWords[] = {"authorization", "cookie"};

// The position behind the first secret word, or npos.
std::size_t FindSecret(std::string_view text) {
  std::size_t first = std::string_view::npos;
  for (const std::string_view word : kSecretWords) {
    const auto found = std::ranges::search(text, word, {}, Common::ToAsciiLower<char>);
    // The earliest end wins, whichever word it belongs to: "Set-Cookie: a=1" gives 10, so a cut
    // there keeps the name and drops the value.
    if (!found.empty()) first = std::min<std::size_t>(first, found.end() - text.begin());
  }
  return first;
}

void LogText(const char* label, std::string_view text) {
  // In a blank line find_last_not_of gives npos, and npos + 1 is 0, so the text becomes empty and
  // is not logged.
  text = text.substr(0, text.find_last_not_of(": \t\r\n") + 1);
  if (text.empty()) return;
  std::string shown;
  for (const std::string_view word : Common::Split(text, ' ')) {
    shown += ' ' + Common::HidePassword(word);
  }
  // What a server sends is outside text.
  ZQM_LOG(Common::kLogVerbose, kLogModule, "%s:%s", label, shown.c_str());
}

void LogSize(const char* label, std::size_t size) {
  ZQM_LOG(Common::kLogVerbose, kLogModule, "%s: %lu bytes", label, size);
}

}  // namespace

int DebugLog::DebugCallback(CURL*, curl_infotype kind, char* data, std::size_t size,
                            void* self) noexcept {
  try {
    static_cast<DebugLog*>(self)->Write(kind, {data, size});
  } catch (...) {
    // A lost line is no reason to fail the request.
  }
  return 0;
}

void DebugLog::Write(curl_infotype kind, std::string_view data) {
  switch (kind) {
    case CURLINFO_TEXT:
      // Free text, which repeats HTTP/2 headers and stored cookies in wordings of its own.
      return LogText("== Info", data.substr(0, FindSecret(data)));
    case CURLINFO_HEADER_IN:
      return LogText("<= Recv header", RedactHeaders(data));
    case CURLINFO_HEADER_OUT: {
      unfinishedLine_ += data;
      // Only whole lines are judged, as "Autho" and "rization: x" would each pass FindSecret.
      // Without a newline, npos + 1 is 0 and everything waits for the next piece.
      const std::size_t finished = unfinishedLine_.rfind('\n') + 1;
      LogText("=> Send header", RedactHeaders({unfinishedLine_.data(), finished}));
      unfinishedLine_.erase(0, finished);
      return;
    }
    case CURLINFO_DATA_IN:
      return LogSize("<= Recv data", data.size());
    case CURLINFO_DATA_OUT:
      return LogSize("=> Send data", data.size());
    case CURLINFO_SSL_DATA_IN:
      return LogSize("<= Recv SSL data", data.size());
    case CURLINFO_SSL_DATA_OUT:
      return LogSize("=> Send SSL data", data.size());
    case CURLINFO_END:
      return;
  }
}

std::string DebugLog::RedactHeaders(std::string_view lines) {
  std::string shown;
  for (const std::string_view line : Common::Split(lines, '\n')) {
    if (line.empty()) continue;
    const std::string_view name = line.substr(0, line.find(':'));
    const bool isContinuation = line.starts_with(' ') || line.starts_with('\t');
    // A folded line belongs to the header above it and keeps that header's verdict, even one from
    // an earlier call.
    if (!isContinuation) inSecretHeader_ = FindSecret(name) != std::string_view::npos;
    if (!inSecretHeader_) {
      shown.append(line) += '\n';
    } else if (!isContinuation) {
      shown.append(name) += '\n';
    }
  }
  return shown;
}

}  // namespace Http::Curl
