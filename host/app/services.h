#pragma once

#include <memory>
#include <vector>

#include "host/app/options.h"
#include "host/components/addon_set.h"
#include "host/components/component_table.h"
#include "host/components/token_authority.h"
#include "host/state/secrets.h"
#include "host/state/state_folder.h"
#include "host/store/object_store.h"

namespace Host {

class AgentCore;

// Every stand-in of the backup service, made from the options and the state folder, and offered
// through the table and the set of add-ons. Some hold objects that the plug-in made, so this is
// destroyed before the plug-in is unloaded; that closes the table.
// Made and destroyed on the thread that runs the host.
class Services : Common::NonCopyable {
 public:
  // Throws Common::Error. The state folder, the table and the add-ons must outlive it. A new store
  // takes the objects of the seed, `seed`, which are let go once it holds them.
  Services(const Options& options, std::vector<Object> seed, StateFolder& state,
           ComponentTable& table, AddonSet& addons);
  ~Services();

  // The one that the table offers.
  AgentCore& GetAgentCore();
  // What a stop now would lose, as Secrets::KeepForStop says.
  std::string KeepForStop() { return secrets_->KeepForStop(); }

 private:
  struct StandIns;

  ComponentTable& table_;
  std::unique_ptr<Secrets> secrets_;
  std::unique_ptr<ObjectStore> store_;
  std::unique_ptr<TokenAuthority> tokens_;
  Common::FileDescriptor tokenKeyMark_;  // While it lives, the token command trusts the mark.
  std::unique_ptr<StandIns> standIns_;
};

}  // namespace Host
