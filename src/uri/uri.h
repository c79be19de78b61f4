#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "common/text/string.h"

namespace Common {

// The parts of a URI, all percent-decoded.
struct UriComponents {
  String scheme;    // In lower case.
  String userInfo;  // The user's name; a password in the text is dropped.
  String host;      // In lower case, but for letters that were written as escapes.
  std::optional<std::uint32_t> port;
  String path;  // With '/' and '\' as they were written.
  String query;
  String fragment;
};

// Reads a URI, or a local or network path as a URI of the scheme "file". This is looser than
// RFC 3986: '\' separates as '/' does, blanks and '|' need no encoding, and in "smb:" and "nfs:"
// texts '#' belongs to the path. Throws kEmptyUri, kMalformedUri and kUriNotUtf8.
UriComponents ParseUri(StringView text);

// Empty without a scheme. The '&', '=' and '%' of a query are encoded too. Throws
// kAmbiguousUriPath.
String UnparseUri(const UriComponents& uri);

// A URI whose parts can be replaced. The setters take decoded text and check nothing.
// Not thread-safe: one thread at a time, or any number of threads that only read it.
class Uri {
 public:
  // Throws what ParseUri throws.
  explicit Uri(StringView text) : parts_(ParseUri(text)) {}

  Uri(const Uri&) = default;
  Uri& operator=(const Uri&) = default;
  // The source is left without parts and counts as modified, so that taking its text fails.
  Uri(Uri&& other) noexcept { *this = std::move(other); }
  Uri& operator=(Uri&& other) noexcept;

  const String& GetScheme() const { return parts_.scheme; }
  const String& GetHost() const { return parts_.host; }
  const String& GetPath() const { return parts_.path; }
  const String& GetQuery() const { return parts_.query; }
  const String& GetFragment() const { return parts_.fragment; }

  void SetScheme(String scheme) { Replace(parts_.scheme, std::move(scheme)); }
  void SetPath(String path) { Replace(parts_.path, std::move(path)); }
  void SetQuery(String query) { Replace(parts_.query, std::move(query)); }
  void SetFragment(String fragment) { Replace(parts_.fragment, std::move(fragment)); }

  // Throws what UnparseUri throws and, when a part was replaced or the value moved from, what
  // ParseUri would throw for the text.
  String ToText() const;

 private:
  void Replace(String& part, String value) {
    part = std::move(value);
    modified_ = true;
  }

  UriComponents parts_;
  bool modified_ = false;
};

}  // namespace Common
