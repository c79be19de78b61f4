/*
 * Builds the requests that handlers get. MakeRequest cuts the target at its first "?" and stores
 * both pieces undecoded in a ServerRequest, whose URI answers query lookups from its own query
 * text. SetCapture comes later, once a route has matched, and decodes the captured part of the
 * path. The last id given is the one state that requests share.
 */
#include "host/server/request.h"

#include <atomic>

#include "common/text/strings.h"

namespace Host {
namespace {

// The text before the first separator and the text after it.
std::pair<std::string_view, std::string_view> Cut(std::string_view text, char separator) {
  const std::size_t at = text.find(separator);
  return {text.substr(0, at), at == std::string_view::npos ? "" : text.substr(at + 1)};
}

// Unlike Common::DecodeSymbols it refuses nothing: what a stray "%" means is the handler's to say.
std::string PercentDecode(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two digits after the "%": "%41" gives 4 << 4 | 1 = 65, an "A", while "100%"
    // and "%4" stay as they are. Output is not decoded again, so "%2541" gives "%41".
    const bool hasRoom = text[i] == '%' && i + 2 < text.size();
    const int high = hasRoom ? Common::HexDigitValue(text[i + 1]) : -1;
    const int low = hasRoom ? Common::HexDigitValue(text[i + 2]) : -1;
    if (high >= 0 && low >= 0) {
      decoded += static_cast<char>(high << 4 | low);
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

// Of a parameter that is given twice, the first counts.
class ServerQuery final : public Http::UriQuery {
 public:
  explicit ServerQuery(const Http::Uri& uri) : uri_(uri) {}

  bool Get(const std::string& name, std::string& value) const override {
    const std::string query = uri_.GetQuery();
    for (const std::string_view parameter : Common::Split(query, '&')) {
      const auto [key, text] = Cut(parameter, '=');
      // Names are compared decoded: "%69d=1" is found as "id".
      if (PercentDecode(key) != name) continue;
      value = text;
      return true;
    }
    return false;
  }

 private:
  const Http::Uri& uri_;
};

class ServerUri final : public Http::SimpleUri {
 public:
  const Http::UriQuery& GetQueryObject() const override { return query_; }
  Http::UriQuery& GetQueryObject() override { return query_; }

 private:
  // Refers to the URI that holds it, so a memberwise copy would go on reading the original's
  // query.
  ServerQuery query_{*this};
};

class ServerRequest final : public Http::SimpleRequest {
 public:
  const Http::Uri& GetUri() const override { return uri_; }
  Http::Uri& GetUri() override { return uri_; }

 private:
  ServerUri uri_;
};

}  // namespace

std::unique_ptr<Http::Request> MakeRequest(Http::Method method, std::string_view target) {
  static constinit std::atomic<std::uint64_t> lastId = 0;
  const auto [path, query] = Cut(target, '?');
  auto request = std::make_unique<ServerRequest>();
  // The increment is atomic, so concurrent calls get different ids, from 1 up.
  request->SetId(++lastId);
  request->SetMethod(method);
  request->GetUri().SetPath({.text = std::string(path)});
  request->GetUri().SetQuery(std::string(query));
  return request;
}

void SetCapture(Http::Request& request, std::string_view encoded) {
  // Works on a copy and stores it back whole, which keeps the path's text beside the new capture.
  Http::UriPath path = request.GetUri().GetPath();
  path.capture = PercentDecode(encoded);
  request.GetUri().SetPath(path);
}

}  // namespace Host
