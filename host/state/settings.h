#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/thread/lock.h"
#include "host/platform/settings.h"
#include "host/state/database.h"

namespace Host {

// The host's settings: UTF-8 texts by key, which outlive a restart. Thread-safe. Reads come from
// memory, and never wait for the disk.
class Settings final : public SettingsSource, Common::NonCopyable {
 public:
  explicit Settings(Database& database);

  std::optional<std::string> Get(std::string_view key) const override;
  // The decimal number that the value starts with, or 0.
  std::int64_t GetNumber(std::string_view key, std::int64_t whenUnset = 0) const;

  // On disk when it returns. Throws Common::Error, and then changes nothing.
  // Not for use inside a transaction, whose rollback it would not follow.
  void Set(const std::string& key, const std::string& value) override;

 private:
  Common::PlainMutex writeMutex_;  // Keeps the order of writes the same on disk and in memory.
  Database& database_ ZQM_GUARDED_BY(writeMutex_);
  mutable Common::PlainMutex mutex_;
  std::map<std::string, std::string, std::less<>> values_ ZQM_GUARDED_BY(mutex_);
};

}  // namespace Host
