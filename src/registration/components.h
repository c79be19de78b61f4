// The parts of the service that only registration uses. All are thread-safe and, unless they return
// their error, throw Common::Error.
#pragma once

#include <string>
#include <vector>

#include "agent/ostrel_client.h"
#include "runtime/profile/profile_services.h"

namespace ZQM::Registration {

// The service's own registration state: ComponentId::AgentRegistration. A service may lack it.
class AgentRegistration {
 public:
  virtual ~AgentRegistration() = default;

  // Called once the agent core has registered the machine.
  virtual void CompleteRegistration(const std::string& logPrefix) = 0;
  // Forgets the registration on this machine; the server is not told.
  virtual void RemoveRegistration(const std::string& logPrefix) = 0;
  virtual void StoreZmqCommunication(const OstrelClient::ZmqCommunication& endpoint,
                                     const std::vector<std::string>& furtherAddresses,
                                     const std::string& logPrefix) = 0;
};

}  // namespace ZQM::Registration

namespace Msp::Agent {

struct ZmqKeyPair {
  std::string publicKey;
  std::string privateKey;
};

// The other interface of ComponentId::AgentConfiguration.
class ZmqInfraAccessor {
 public:
  virtual ~ZmqInfraAccessor() = default;
  virtual ZmqKeyPair GetKeyPair() = 0;
};

}  // namespace Msp::Agent

namespace MachineManagement {

struct MachineInformation {
  Common::String name;
};

// ComponentId::MachineManager.
class MachineManager {
 public:
  virtual ~MachineManager() = default;
  virtual Common::Error GetMachineInformation(MachineInformation& out) = 0;
};

}  // namespace MachineManagement

namespace AccessManagement {

// A further interface of ComponentId::Profiles.
class DelegatedProfileDispatcher {
 public:
  virtual ~DelegatedProfileDispatcher() = default;
  virtual Common::Error EnsureProfile(const CallerInfo& caller, const Common::String& tenantPath,
                                      const Common::String& tenantName,
                                      const Common::Guid& machineId) = 0;
};

}  // namespace AccessManagement

namespace Core {

// Supplies the service with the identity provider's tokens: ComponentId::IdpTokenProvider.
class IdpTokenProviderComponent {
 public:
  virtual ~IdpTokenProviderComponent() = default;
  // The stored credentials have changed.
  virtual void Reset() = 0;
};

}  // namespace Core

namespace MachineSync {

// An add-on that brings this machine's record in the machine registry, TRVQ, up to date.
class MachineSyncAddon {
 public:
  virtual ~MachineSyncAddon() = default;
  virtual bool SyncMachine() = 0;
};

}  // namespace MachineSync
