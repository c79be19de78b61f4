/*
 * Loads the settings table into a map once, answers reads from that map, and sends each change to
 * the database before the map.
 */
#include "host/state/settings.h"

#include "common/text/numbers.h"
#include "common/thread/lock.h"

namespace Host {

Settings::Settings(Database& database) : database_(database) {
  database_.EnsureTable(
      "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
  // Without the table there is nothing to select, and the map starts empty.
  if (!database_.HasTable("settings")) return;
  database_.Execute("SELECT key, value FROM settings", {}, [this](const Database::Row& row) {
    const Common::ScopedLock lock(mutex_);
    values_.emplace(row.Text(0), row.Text(1));
  });
}

std::optional<std::string> Settings::Get(std::string_view key) const {
  const Common::ScopedLock lock(mutex_);
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

std::int64_t Settings::GetNumber(std::string_view key, std::int64_t whenUnset) const {
  const std::optional<std::string> value = Get(key);
  // An empty stored value still counts as set, so it is converted and does not give whenUnset.
  return value ? Common::ConvertValue(value->c_str()) : whenUnset;
}

void Settings::Set(const std::string& key, const std::string& value) {
  const Common::ScopedLock writing(writeMutex_);
  database_.Execute("INSERT OR REPLACE INTO settings VALUES (?, ?)", {key, value});
  // Taken only after the write, so that Get does not wait for it and a throw leaves the old value
  // in the map.
  const Common::ScopedLock lock(mutex_);
  values_[key] = value;
}

}  // namespace Host
