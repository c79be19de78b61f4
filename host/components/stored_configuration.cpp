#include "host/components/stored_configuration.h"

#include "common/thread/lock.h"
#include "por/builder/blob_walking_route.h"
#include "por/handle/unit.h"

namespace Host {
namespace {

using Msp::Agent::Dto::Configuration;

constexpr char kSecretName[] = "agent/configuration";
constexpr const char* kSecretPaths[] = {".AgentSecret", ".Authentication.Password",
                                        ".Zmq.ZmqPrivateKey"};

}  // namespace

// Mirroring again makes up for a crash between the two writes of SetConfiguration.
StoredConfiguration::StoredConfiguration(Secrets& secrets, ObjectStore& store)
    : secrets_(secrets), store_(store) {
  const Common::ScopedLock lock(writeMutex_);
  if (secrets_.Get(kSecretName)) Mirror(GetConfiguration());
}

Configuration StoredConfiguration::GetConfiguration() {
  const auto& factory = Por::GetInMemoryUnitFactory();
  const auto bytes = secrets_.Get(kSecretName);
  if (!bytes) return Configuration(factory);
  return Configuration(
      {Por::Util::BuildUnitFromRoute(Por::Blob(bytes->begin(), bytes->end()), factory), factory});
}

void StoredConfiguration::SetConfiguration(Configuration configuration) {
  const Por::Blob bytes = Por::Util::WriteRoute(configuration.Branch());
  const Common::ScopedLock lock(writeMutex_);
  secrets_.Set(kSecretName, std::string(bytes.begin(), bytes.end()));
  Mirror(configuration);
}

void StoredConfiguration::Mirror(const Configuration& configuration) {
  const Por::Unit copy(configuration.CloneUnit());
  for (const char* path : kSecretPaths) copy.Get(path).SetString(std::string_view());
  store_.Put(copy.GetUnit());
}

}  // namespace Host
