// The folder that holds all that the host writes. Failures throw Common::Error.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "common/system/file_descriptor.h"
#include "host/state/database.h"
#include "host/state/settings.h"

namespace Host {

// Makes the folder if there is none, and keeps other hosts out of it for as long as it lives.
// A folder that a host has opened before, but whose state file is now missing or empty, is refused
// and left as it is: starting afresh there would lose its state without a word.
// Thread-safe: all but the database and the settings is fixed at construction, and those two are
// thread-safe.
class StateFolder : Common::NonCopyable {
 public:
  explicit StateFolder(const std::filesystem::path& path);

  // Absolute.
  const std::filesystem::path& Path() const { return path_; }
  // True when a host had opened the folder before this one did.
  bool WasUsed() const { return used_; }
  // Where the plug-in's fixed system paths lie.
  std::filesystem::path SystemRoot() const { return path_ / "root"; }

  // The one state file. Each user creates its own tables in it.
  Database& GetDatabase() { return database_; }
  Settings& GetSettings() { return settings_; }

 private:
  const std::filesystem::path path_;
  const Common::FileDescriptor lock_;
  const bool used_;
  Database database_;
  Settings settings_;
};

using SecretKey = std::array<std::uint8_t, 32>;

// The random key in that file of the state folder, made on first use and readable by its owner
// only. It needs no lock on the folder: processes that race to make it get the same key.
SecretKey LoadOrCreateKey(const std::filesystem::path& stateFolder, std::string_view fileName);

}  // namespace Host
