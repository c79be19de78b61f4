#pragma once

#include "agent/configuration/accessor.h"
#include "common/thread/lock.h"
#include "host/state/secrets.h"
#include "host/store/object_store.h"

namespace Host {

// Keeps the agent's configuration among the secrets, since it holds some, and a copy without them
// in the object store, where registration looks too. At first it is the default one. Thread-safe.
class StoredConfiguration final : public Msp::Agent::ConfigurationAccessor {
 public:
  StoredConfiguration(Secrets& secrets, ObjectStore& store);

  Msp::Agent::Dto::Configuration GetConfiguration() override;
  void SetConfiguration(Msp::Agent::Dto::Configuration configuration) override;

 private:
  // Under the lock, so that the copy is of the configuration written last.
  void Mirror(const Msp::Agent::Dto::Configuration& configuration) ZQM_REQUIRES(writeMutex_);

  Secrets& secrets_;
  ObjectStore& store_;
  Common::PlainMutex writeMutex_;
};

}  // namespace Host
