#pragma once

#include <memory>

#include "agent/credentials/credential_store.h"
#include "runtime/service_holder.h"

namespace Core::CredentialStore {

// Immutable after construction, so any thread may use it.
class Factory {
 public:
  // `homeDirectory` is where the simple store keeps its files; empty stands for the system's root.
  explicit Factory(const Runtime::ServiceHolder& services, Common::String homeDirectory = {})
      : services_(services), homeDirectory_(std::move(homeDirectory)) {}
  virtual ~Factory() = default;

  // The secure store or, when USE_SIMPLE_PERSISTENT_CREDENTIAL_STORE holds anything at all, the
  // simple one: a plain file for each item, readable by its owner only, and no password.
  virtual std::unique_ptr<AccountServer::Client::CredentialStore> CreateCredentialStore() const;

  const Runtime::ServiceHolder& GetServices() const { return services_; }

 private:
  Runtime::ServiceHolder services_;
  Common::String homeDirectory_;
};

// A store over the system profile. Throws the service holder's errors.
std::unique_ptr<AccountServer::Client::CredentialStore> CreateSecureCredentialStore(
    const Factory& factory);

}  // namespace Core::CredentialStore

namespace AgentRestApi {

// Stores the token where the secure store finds it, whichever store is in force.
void SaveRefreshToken(const std::string& token, const Runtime::ServiceHolder& services);

}  // namespace AgentRestApi
