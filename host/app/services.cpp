#include "host/app/services.h"

#include "host/components/agent_core.h"
#include "host/components/stored_switches.h"
#include "host/platform/async_service.h"
#include "host/store/seed.h"
#include "host/store/store_front.h"

namespace Host {

// Each may use those above it.
struct Services::StandIns {
  const Options& options;
  StateFolder& state;

  ObjectStore store{state.GetDatabase(),
                    options.seed.empty() ? SampleMachine() : ReadSeed(options.seed)};
  StoreFront storeFront{store};
  AgentCore agentCore{state};
  StoredDwipManager dwip{state.GetSettings()};
  StoredScheduler scheduler{state.GetSettings()};
  StoredTenantSettings tenantSettings{state.GetSettings()};
};

Services::Services(const Options& options, StateFolder& state, ComponentTable& table, AddonSet&)
    : table_(table) {
  for (const auto& [key, value] : options.settings) state.GetSettings().Set(key, value);
  standIns_ = std::unique_ptr<StandIns>(new StandIns{options, state});

  using Runtime::ComponentId;
  table.Add<Dml::PostOffice>(ComponentId::PostOffice, standIns_->storeFront);
  table.Add<Dml::ObjectRegistry>(ComponentId::ObjectRegistry, standIns_->storeFront);
  table.Add<OstrelClient::Client>(ComponentId::AgentCoreClient, standIns_->agentCore);
  table.Add<DwipManagement::DwipManager>(ComponentId::DwipManager, standIns_->dwip);
  table.Add<TenantSettings::Settings>(ComponentId::TenantSettings, standIns_->tenantSettings);
}

Services::~Services() {
  table_.Close();
  StopAsyncService();
}

}  // namespace Host
