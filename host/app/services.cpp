#include "host/app/services.h"

#include "host/components/agent_core.h"
#include "host/components/http_transport.h"
#include "host/components/local_files.h"
#include "host/components/registration_components.h"
#include "host/components/root_key_provider.h"
#include "host/components/selection_facade.h"
#include "host/components/setting_keys.h"
#include "host/components/simulated_mounts.h"
#include "host/components/standby_check.h"
#include "host/components/stored_configuration.h"
#include "host/components/stored_profiles.h"
#include "host/components/stored_switches.h"
#include "host/engine/task_engine.h"
#include "host/errors.h"
#include "host/platform/async_service.h"
#include "host/store/seed.h"
#include "host/store/store_front.h"
#include "platform/registry_keys.h"
#include "por/handle/data_accessor.h"
#include "por/query/constraints.h"
#include "registry/registry.h"
#include "rest/resources/machine.h"

namespace Host {
namespace {

// Unless it is set, the machine's id is that of the store's own machine, or else a new one.
void EnsureMachineId(Settings& settings, const ObjectStore& store) {
  if (settings.Get(kMachineIdSetting)) return;
  const Object machine = FindThisMachine(store);
  settings.Set(
      kMachineIdSetting,
      Common::GuidToString(Por::ConstDataAccessor(machine)["ID"].GetOr(Common::GenerateGuid())));
}

// The service's installer leaves the id of the machine's own instance in the registry.
void EnsureInstanceId(const ObjectStore& store) {
  using namespace Common::Registry;
  constexpr char16_t kKey[] = u"" ZQM_PRODUCT_SETTINGS_KEY "\\MachineManager";
  constexpr char16_t kName[] = u"InstanceID";
  if (Common::RegValue::Data unused; OpenValue(HKEY_LOCAL_MACHINE, kKey, kName, unused).IsSuccess())
    return;
  Por::Unit pattern;
  pattern.Apply(Por::Is(u"InstanceManagement::Instance"));
  pattern.Get("Type").SetDWord(ZqmRestApi::kMachineInstanceType);
  const auto id = Por::ConstDataAccessor(store.FindFirst(pattern.GetUnit()))["ID"].GetOr(
      Common::GenerateGuid());
  CreateValue(HKEY_LOCAL_MACHINE, kKey, kName, Common::WidenToString(Common::GuidToString(id)))
      .ThrowIfFailure();
}

// A seed fills a new folder only; given for one that has state, it would be ignored.
void RefuseSeedForUsedState(const Options& options, StateFolder& state) {
  if (options.seed.empty() || !ObjectStore::IsIn(state.GetDatabase())) return;
  throw Failure("--seed fills a new state folder only, and " + state.Path().string() +
                " has state already; remove that folder to start afresh from the seed");
}

}  // namespace

// Each may use those above it.
struct Services::StandIns {
  const Options& options;
  StateFolder& state;
  const Runtime::ServiceHolder services;
  Secrets& secrets;
  ObjectStore& store;
  const TokenAuthority& tokens;

  StoreFront storeFront{store};
  TaskEngine engine{store, TaskEngine::Seconds(options.runSeconds)};
  RootKeyProvider rootKey{};
  SelectionFacade facade{store};
  StoredProfiles profiles{secrets};
  StoredConfiguration configuration{secrets, store};
  HttpTransport http{options.caFile};
  AgentCore agentCore{state, secrets, tokens, services, options.managementServer};
  StoredRegistration registration{agentCore, services};
  StoredZmqKeys zmqKeys{secrets};
  StoredTenantProfile tenantProfile{state.GetSettings()};
  StoredMachineManager machineManager{store};
  LoggingTokenProvider tokenProvider{};
  LocalFiles files{};
  SimulatedMounts mounts{store, state.GetSettings()};
  StoredDwipManager dwip{state.GetSettings()};
  StoredScheduler scheduler{state.GetSettings()};
  StoredTenantSettings tenantSettings{state.GetSettings()};
};

Services::Services(const Options& options, std::vector<Object> seed, StateFolder& state,
                   ComponentTable& table, AddonSet& addons)
    : table_(table) {
  // What may refuse the folder only reads, and comes before anything writes, so that a refused
  // start changes nothing in it.
  RefuseSeedForUsedState(options, state);
  secrets_ = std::make_unique<Secrets>(state);
  const std::optional<SecretKey> tokenKey = LoadKey(state.Path() / kTokenKeyFile);
  // The objects of a store are read, and a damaged one refused, before anything writes; a new
  // store is written as it is made.
  Database& database = state.GetDatabase();
  if (!ObjectStore::IsIn(database)) state.AllowWrites();
  store_ = std::make_unique<ObjectStore>(database, [&options, &seed] {
    return options.seed.empty() ? SampleMachine() : std::move(seed);
  });
  state.AllowWrites();
  secrets_->MakeKey();

  const SecretKey signing =
      tokenKey ? *tokenKey : LoadOrCreateKeyFile(state.Path() / kTokenKeyFile);
  tokens_ = std::make_unique<TokenAuthority>(signing);
  tokenKeyMark_ = MarkServedTokenKey(state.Path(), signing);
  for (const auto& [key, value] : options.settings) state.GetSettings().Set(key, value);
  standIns_ = std::unique_ptr<StandIns>(
      new StandIns{options, state, Runtime::ServiceHolder(&table), *secrets_, *store_, *tokens_});

  EnsureMachineId(state.GetSettings(), standIns_->store);
  EnsureInstanceId(standIns_->store);
  SetSettingsSource(&state.GetSettings());
  addons.Register(std::make_unique<StandbyCheck>(state.GetSettings()));

  using Runtime::ComponentId;
  table.Add<Dml::PostOffice>(ComponentId::PostOffice, standIns_->storeFront);
  table.Add<Dml::ObjectRegistry>(ComponentId::ObjectRegistry, standIns_->storeFront);
  table.Add<Dori::Gct::RootKeyProviderComponent>(ComponentId::RootKeyProvider, standIns_->rootKey);
  table.Add<Duv::MessageTranslator>(ComponentId::MessageTranslator, standIns_->engine);
  table.Add<Duv::Brain>(ComponentId::Brain, standIns_->engine);
  table.Add<Duv::MessageProcessor>(ComponentId::MessageProcessor, standIns_->engine);
  table.Add<Dori::Protection::ProtectionScheduler>(ComponentId::ProtectionScheduler,
                                                   standIns_->engine);
  table.Add<AccessManagement::ProfileView, AccessManagement::ProfileVault>(ComponentId::Profiles,
                                                                           standIns_->profiles);
  table.Add<Msp::Agent::ConfigurationAccessor>(ComponentId::AgentConfiguration,
                                               standIns_->configuration);
  table.Add<Http::TransportFactory, Http::TransportSettings>(ComponentId::HttpTransport,
                                                             standIns_->http);
  table.Add<Runtime::Facade>(ComponentId::Facade, standIns_->facade);
  table.Add<OstrelClient::Client>(ComponentId::AgentCoreClient, standIns_->agentCore);
  if (state.GetSettings().GetNumber(kAgentRegistrationSetting, 1) != 0) {
    table.Add<ZQM::Registration::AgentRegistration>(ComponentId::AgentRegistration,
                                                    standIns_->registration);
  }
  table.Add<Msp::Agent::ZmqInfraAccessor>(ComponentId::AgentConfiguration, standIns_->zmqKeys);
  table.Add<AccessManagement::DelegatedProfileDispatcher>(ComponentId::Profiles,
                                                          standIns_->tenantProfile);
  table.Add<MachineManagement::MachineManager>(ComponentId::MachineManager,
                                               standIns_->machineManager);
  table.Add<Core::IdpTokenProviderComponent>(ComponentId::IdpTokenProvider,
                                             standIns_->tokenProvider);
  addons.Register(std::make_unique<LoggingMachineSync>());
  table.Add<FileManagement::FileManager>(ComponentId::FileManager, standIns_->files);
  table.Add<ArchiveManagement::ArchiveManagerInternal>(ComponentId::ArchiveManager,
                                                       standIns_->mounts);
  table.Add<DiskManagement::DiskManager>(ComponentId::DiskManager, standIns_->mounts);
  table.Add<MountManagement::MountManager>(ComponentId::MountManager, standIns_->mounts);
  table.Add<DwipManagement::DwipManager>(ComponentId::DwipManager, standIns_->dwip);
  table.Add<TenantSettings::Settings>(ComponentId::TenantSettings, standIns_->tenantSettings);
}

AgentCore& Services::GetAgentCore() { return standIns_->agentCore; }

Services::~Services() {
  table_.Close();
  StopAsyncService();
  SetSettingsSource(nullptr);
}

}  // namespace Host
