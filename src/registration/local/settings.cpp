#include "registration/local/settings.h"

#include <algorithm>

#include "agent/host_settings.h"
#include "common/diagnostics/log.h"
#include "common/text/strings.h"
#include "common/text/utf8.h"
#include "dml/synchronous_data_store.h"
#include "dml/view/options.h"
#include "platform/settings.h"
#include "por/handle/value_getter.h"
#include "por/query/constraints.h"
#include "registration/outcome.h"

namespace AgentRestApi {
namespace {

constexpr const char* kRegistrationSettings[] = {kAddressSetting, kPortSetting,
                                                 kEnvironmentSetting};

[[nodiscard]] Common::Error Override(const char* key, const std::string& value) {
  Common::Error error;
  Settings_Set_To_Override(key, Common::ToUtf16String(value), error);
  return error;
}

// Does not exist when no configuration is stored.
Por::Unit ReadStoredConfiguration(const Runtime::ServiceHolder& services) {
  Por::Unit pattern;
  pattern.Apply(Por::Is("Msp::Agent::Dto::Configuration"));
  Por::Unit options;
  options.Get(".Mask.RegistrationServer.Address").SetNil();
  options.Get(".Mask.RegistrationServer.Port").SetNil();
  return Por::Unit(
      Dml::SynchronousDataStore(services.GetPostOffice(), services.GetUnitFactory())
          .ReadSingleOrNone(Common::LineTag::Here(),
                            Dml::ViewSpec(pattern.GetUnitPtr(), options.GetUnitPtr())));
}

}  // namespace

std::string GetTextSetting(const char* key) {
  std::string text;
  GetSetting(key, text);
  return text;
}

bool UsesOstrelRegistration(const char* logPrefix) {
  bool enabled = false;
  GetSetting("ostrel_registration", enabled, true);
  ZQM_LOG_INFO("%s status: running, ostrel registration: '%s'.", logPrefix,
               enabled ? "true" : "false");
  return enabled;
}

void ReadRegistrationSettings(RegistrationRequest& request) {
  GetSetting(kAddressSetting, request.address);
  GetSetting(kPortSetting, request.port);
  GetSetting(kEnvironmentSetting, request.environment);
}

void CheckAndFixRegistrationInfo(const std::string& environment,
                                 const Runtime::ServiceHolder& services) {
  if (environment != kCloud ||
      std::ranges::none_of(kRegistrationSettings, &std::string::empty, GetTextSetting)) {
    return;
  }
  ZQM_LOG_INFO("%s status: running, msg: previous registration info not recorded properly.",
               kRegistrationLog);
  const Por::Unit configuration = ReadStoredConfiguration(services);
  if (!configuration) {
    ZQM_LOG_ERROR("%s status: failed, msg: failed to fix registration data", kRegistrationLog);
    return;
  }

  using Por::Util::GetValueIfPresent;
  const Por::ConstUnit server = configuration.Get("RegistrationServer");
  const std::string address = Por::Util::GetTextOr(server.Get("Address"));
  if (!address.empty()) {
    ZQM_LOG_INFO("%s status: running, msg: reg address fixed: %s", kRegistrationLog,
                 Common::HidePassword(address).c_str());
    Override(kAddressSetting, address).ThrowIfFailure();
  }
  if (const auto port = GetValueIfPresent<Por::DWord>(server.Get("Port")); port != 0) {
    ZQM_LOG_INFO("%s status: running, msg: reg port fixed: %u", kRegistrationLog, port);
    Override(kPortSetting, std::to_string(port)).ThrowIfFailure();
  }
  Override(kEnvironmentSetting, kCloud).ThrowIfFailure();
}

}  // namespace AgentRestApi

namespace Configuration::RegistrationUtils {

using namespace AgentRestApi;

void StoreRegistrationSettings(const std::string& address, std::uint32_t port, bool cloud,
                               const Runtime::ServiceHolder& services, const char* logPrefix) {
  const char* const environment = cloud ? kCloud : kOnPremise;
  ZQM_LOG_INFO("%s new settings address='%s' port=%u environment='%s'", logPrefix,
               Common::HidePassword(address).c_str(), port, environment);
  if (!HasComponent(services, Runtime::ComponentId::AgentCoreClient) || IsServerless()) {
    WriteRegistrationSettings(address, port, environment);
  }
}

void WriteRegistrationSettings(const std::string& address, std::uint32_t port,
                               const std::string& environment) {
  Override(kAddressSetting, address).ThrowIfFailure();
  Override(kPortSetting, std::to_string(port)).ThrowIfFailure();
  Override(kEnvironmentSetting, environment).ThrowIfFailure();
}

Common::Error CleanupRegistrationSettings(const char* logPrefix) {
  ZQM_LOG_INFO("%s cleaning registration/* settings.", logPrefix);
  Common::Error first;
  for (const char* key : kRegistrationSettings) {
    if (std::string value; !GetSetting(key, value)) continue;
    const Common::Error error = Override(key, {});
    if (error.IsSuccess()) continue;
    ZQM_LOG_CHAIN(Common::kLogError, nullptr, error, "%s failed to clean %s: ", logPrefix, key);
    if (first.IsSuccess()) first = error;
  }
  return first;
}

}  // namespace Configuration::RegistrationUtils
