// The small stand-ins that only registration calls. Thread-safe.
#pragma once

#include "common/thread/lock.h"
#include "host/components/agent_core.h"
#include "host/store/object_store.h"
#include "registration/components.h"
#include "runtime/addon.h"

namespace Host {

// Keeps the service's registration where a direct registration does, so each can undo the other.
class StoredRegistration final : public ZQM::Registration::AgentRegistration {
 public:
  StoredRegistration(const AgentCore& agentCore, const Runtime::ServiceHolder& services)
      : agentCore_(agentCore), services_(services) {}

  // Records the agent core's server in the registration settings.
  void CompleteRegistration(const std::string& logPrefix) override;
  void RemoveRegistration(const std::string& logPrefix) override;
  void StoreZmqCommunication(const OstrelClient::ZmqCommunication& endpoint,
                             const std::vector<std::string>& furtherAddresses,
                             const std::string& logPrefix) override;

 private:
  const AgentCore& agentCore_;
  const Runtime::ServiceHolder services_;
};

// An X25519 pair in base64, made at first use and kept among the secrets.
class StoredZmqKeys final : public Msp::Agent::ZmqInfraAccessor {
 public:
  explicit StoredZmqKeys(Secrets& secrets) : secrets_(secrets) {}

  Msp::Agent::ZmqKeyPair GetKeyPair() override;

 private:
  Common::PlainMutex mutex_;  // Makes the pair once, however many ask at the same time.
  Secrets& secrets_ ZQM_GUARDED_BY(mutex_);
};

// A tenant profile is just the tenant's name and path, kept as settings.
class StoredTenantProfile final : public AccessManagement::DelegatedProfileDispatcher {
 public:
  explicit StoredTenantProfile(Settings& settings) : settings_(settings) {}

  Common::Error EnsureProfile(const AccessManagement::CallerInfo& caller,
                              const Common::String& tenantPath, const Common::String& tenantName,
                              const Common::Guid& machineId) override;

 private:
  Settings& settings_;
};

// Gives the name of the store's own machine or, when that has none, of the real one.
class StoredMachineManager final : public MachineManagement::MachineManager {
 public:
  explicit StoredMachineManager(const ObjectStore& store) : store_(store) {}

  Common::Error GetMachineInformation(MachineManagement::MachineInformation& out) override;

 private:
  const ObjectStore& store_;
};

// The host neither caches tokens nor has a machine registry, so these two only log their calls.

class LoggingTokenProvider final : public Core::IdpTokenProviderComponent {
 public:
  void Reset() override;
};

class LoggingMachineSync final : public Core::AddOnImplBase<MachineSync::MachineSyncAddon> {
 public:
  bool SyncMachine() override;
};

// The record of the store's own machine, or null.
Object FindThisMachine(const ObjectStore& store);

}  // namespace Host
