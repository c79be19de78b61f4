#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Host {

// What stands behind the settings library: UTF-8 texts by key. Thread-safe. A Common::Error that it
// throws reaches the library's caller.
class SettingsSource {
 public:
  virtual ~SettingsSource() = default;

  virtual std::optional<std::string> Get(std::string_view key) const = 0;
  virtual void Set(const std::string& key, const std::string& value) = 0;
};

// The caller keeps the source alive while it is set. While none is, every call fails.
void SetSettingsSource(SettingsSource* source);

}  // namespace Host
