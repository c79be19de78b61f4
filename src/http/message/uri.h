#pragma once

#include <cstdint>
#include <string>

#include "common/non_copyable.h"

namespace Http {

struct UriAuthority {
  std::string user;
  std::string password;
  std::string host;
  std::uint32_t port = 0;
};

// Filled by the service. The plug-in reads `text` and `capture`, and only copies the rest.
struct UriPath {
  std::string text;  // As received, without the query.
  std::string prefix;
  std::string remainder;
  std::string capture;  // What the route's capture group matched, percent-decoded.
  std::string suffix;
};

// Like the request that holds them, these are used by one thread at a time.
class UriQuery : Common::NonCopyable {
 public:
  virtual ~UriQuery() = default;

  // The value is still percent-encoded. False, and `value` untouched, when there is none.
  virtual bool Get(const std::string& name, std::string& value) const = 0;
};

// Knows no parameter: a URI made by the plug-in holds its query as text only.
class StdMapUriQuery final : public UriQuery {
 public:
  bool Get(const std::string&, std::string&) const override { return false; }
};

class Uri : Common::NonCopyable {
 public:
  virtual ~Uri() = default;

  virtual std::string GetScheme() const = 0;
  virtual void SetScheme(const std::string& scheme) = 0;
  virtual UriAuthority GetAuthority() const = 0;
  virtual void SetAuthority(const UriAuthority& authority) = 0;
  virtual UriPath GetPath() const = 0;
  virtual void SetPath(const UriPath& path) = 0;
  virtual std::string GetQuery() const = 0;
  virtual void SetQuery(const std::string& query) = 0;
  // Puts "&" between the present query, if any, and the text.
  virtual void AppendQuery(const std::string& text) = 0;
  virtual const UriQuery& GetQueryObject() const = 0;
  virtual UriQuery& GetQueryObject() = 0;
  virtual std::string GetFragment() const = 0;
  virtual void SetFragment(const std::string& fragment) = 0;
};

class SimpleUri : public Uri {
 public:
  std::string GetScheme() const override { return scheme_; }
  void SetScheme(const std::string& scheme) override { scheme_ = scheme; }
  UriAuthority GetAuthority() const override { return authority_; }
  void SetAuthority(const UriAuthority& authority) override { authority_ = authority; }
  UriPath GetPath() const override { return path_; }
  void SetPath(const UriPath& path) override { path_ = path; }
  std::string GetQuery() const override { return query_; }
  void SetQuery(const std::string& query) override { query_ = query; }
  void AppendQuery(const std::string& text) override;
  const UriQuery& GetQueryObject() const override { return queryObject_; }
  UriQuery& GetQueryObject() override { return queryObject_; }
  std::string GetFragment() const override { return fragment_; }
  void SetFragment(const std::string& fragment) override { fragment_ = fragment; }

 private:
  std::string scheme_;
  UriAuthority authority_;
  UriPath path_;
  std::string query_;
  StdMapUriQuery queryObject_;
  std::string fragment_;
};

// The URI for a log line: without user and password, and from the path on when it has no host.
std::string FormatUri(const Uri& uri);

}  // namespace Http
