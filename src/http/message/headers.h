#pragma once

#include <map>
#include <string>
#include <utility>

#include "common/non_copyable.h"
#include "net/header_names.h"

namespace Http {

using HeaderMap = std::map<std::string, std::string>;

// Set by the service to the address of the connection's peer, whatever the client sent.
inline constexpr char kRemoteAddressHeader[] = "X-Remote-IP";

// Called on the thread that visits, within Visit.
class HeaderVisitor {
 public:
  virtual ~HeaderVisitor() = default;
  virtual void Visit(const std::string& name, const std::string& value) = 0;
};

// One value for each name. Letter case matters.
// Like the request or response that holds them, used by one thread at a time.
class Headers : Common::NonCopyable {
 public:
  virtual ~Headers() = default;

  virtual void Visit(HeaderVisitor& visitor) const = 0;
  // False, and `value` untouched, when the header is absent.
  virtual bool Get(const std::string& name, std::string& value) const = 0;
  // Adds the header or replaces its value.
  virtual void Set(const std::string& name, const std::string& value) = 0;
  // Adds the header only if it is absent, and tells whether it did.
  virtual bool Insert(const std::string& name, const std::string& value) = 0;
  // The same as Set.
  virtual void Assign(const std::string& name, const std::string& value) = 0;
};

// Visits in the order of the names. As a visitor, it sets each header that it is shown.
class StdMapHeaders final : public Headers, public HeaderVisitor {
 public:
  explicit StdMapHeaders(HeaderMap headers = {}) : headers_(std::move(headers)) {}

  void Visit(HeaderVisitor& visitor) const override;
  bool Get(const std::string& name, std::string& value) const override;
  void Set(const std::string& name, const std::string& value) override { headers_[name] = value; }
  bool Insert(const std::string& name, const std::string& value) override {
    return headers_.try_emplace(name, value).second;
  }
  void Assign(const std::string& name, const std::string& value) override { Set(name, value); }

  void Visit(const std::string& name, const std::string& value) override { Set(name, value); }

 private:
  HeaderMap headers_;
};

}  // namespace Http
