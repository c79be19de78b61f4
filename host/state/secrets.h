#pragma once

#include <optional>
#include <string>

#include "common/thread/lock.h"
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

  // On disk when they return. Erasing what is not there is no failure. The key's file is first
  // made sure to hold the key: written back when it is missing, so that a restart finds it, and a
  // failure when it holds another.
  void Set(const std::string& name, std::string_view secret);
  void Erase(const std::string& name);

 private:
  // Made, with its file, for the first secret.
  SecretKey Key() const;
  SecretKey KeyInPlace();
  void KeepKeyFile() ZQM_REQUIRES(mutex_);

  Database& database_;
  const std::filesystem::path file_;
  mutable Common::PlainMutex mutex_;
  mutable std::optional<SecretKey> key_ ZQM_GUARDED_BY(mutex_);
};

}  // namespace Host
