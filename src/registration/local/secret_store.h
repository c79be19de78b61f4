// The machine's secret store: a shared library that need not be installed. Thread-safe.
#pragma once

#include <memory>
#include <string>

#include "common/system/shared_library.h"

namespace Enterprise::Secret {

// Looked for on the dynamic loader's search path.
inline constexpr char16_t kLibraryName[] = u"libsystem_secret_service.so";

// The library exports "CreateSystemSecretStorageObject", which returns a new one.
class SystemSecretStorageInterface {
 public:
  virtual ~SystemSecretStorageInterface() = default;
  // The form in which the secret may be stored.
  virtual std::string Transform(const std::string& secret) = 0;
};

// Null when it is unavailable. Only the first call tries to load it.
std::shared_ptr<Common::SharedLibrary> LoadSystemSecretServiceLibrary();

// A new object for one caller; null when there is no store.
std::shared_ptr<SystemSecretStorageInterface> CreateSecretStorageClient();

}  // namespace Enterprise::Secret

namespace AgentRestApi {

// The text itself when there is no store. Throws the store's errors.
std::string ApplySystemSecretStore(const std::string& text);

}  // namespace AgentRestApi
