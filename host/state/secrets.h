#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "host/state/state_folder.h"

namespace Host {

// Runs of bytes by name, kept in the state file and encrypted with a key of the state folder, which
// the first secret makes. The names are not secret. Thread-safe. Failures throw Common::Error.
class Secrets : Common::NonCopyable {
 public:
  // The folder must outlive this. It only reads, so that a folder that it refuses stays as it was.
  explicit Secrets(StateFolder& state);

  // Throws for a secret that was changed, moved to another name or written with another key.
  std::optional<std::string> Get(const std::string& name) const;

  // On disk when they return. Erasing what is not there is no failure.
  void Set(const std::string& name, std::string_view secret);
  void Erase(const std::string& name);

 private:
  const SecretKey& Key() const;

  Database& database_;
  const std::filesystem::path folder_;
  mutable std::once_flag made_;
  mutable std::optional<SecretKey> key_;
};

}  // namespace Host
