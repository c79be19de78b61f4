/*
 * Reads the machine-wide TLS and proxy settings from the registry and fills in GlobalOptions or a
 * proxy record. Each value is read on its own, and one that cannot be read gives way to a default
 * or leaves its field as it was. No failure reaches the caller as an error; only a missing CA
 * location is traced as a warning.
 */
#include "net/curl/machine_settings.h"

#include "common/diagnostics/trace.h"
#include "common/text/format_message.h"
#include "net/curl/global_options.h"
#include "net/errors.h"
#include "net/messages.h"
#include "registry/registry.h"

namespace Http::Curl {
namespace {

using Common::Error;
using Common::String;
using Common::Registry::HKEY_LOCAL_MACHINE;
using Common::Registry::RegistryReadValue;

constexpr char16_t kProxyKey[] = uR"(Software\Brenvik\Global\HttpProxy)";
// TraceProxy cuts longer texts to this many characters.
constexpr std::size_t kMaxTraceLength = 4095;

template <typename Value>
Error ReadTlsSetting(const Common::MessageKey& name, Value& value) {
  return RegistryReadValue(HKEY_LOCAL_MACHINE, String(Localized(TlsSettingsPathKey)),
                           String(Localized(name)), value);
}

// The fallback covers only a failed read. A stored 0 is passed on and turns the check off, while a
// missing value gives 2 for the host and 1 for the peer.
std::uint32_t ReadVerifySetting(const Common::MessageKey& name, std::uint32_t fallback) {
  std::uint32_t value = 0;
  return ReadTlsSetting(name, value).IsSuccess() ? value : fallback;
}

// The file that the settings name, unless `given` replaces it.
std::string GetCACertificatesLocation(const std::string& given) {
  String location = Common::ToUtf16String(given);
  // A given file skips the registry, and the default Error counts as success. When the read fails,
  // the empty result leaves GlobalOptions without a CA file, so libcurl's built-in certificates
  // apply.
  if (const Error error = given.empty() ? ReadTlsSetting(CaLocationValueKey, location) : Error();
      error.IsFailure()) {
    Trace(Common::kLogWarning, Error(kCaLocationUnknown, CaLocationUnknownKey).WithReason(error));
    return {};
  }
  Common::TraceMessage(Common::kLogInfo, Common::GetErrorFacility(kCaLocationFound),
                       kCaLocationFound, FormatMessage(CaLocationFoundKey, location).c_str());
  return Common::ConvertToUtf8(location);
}

// Empty or 0 when it cannot be read.
template <typename Value>
Value ReadProxySetting(const char16_t* name) {
  Value value{};
  return RegistryReadValue(HKEY_LOCAL_MACHINE, kProxyKey, name, value).IsSuccess() ? value
                                                                                   : Value{};
}

void ReadProxyText(const char16_t* name, std::string& field) {
  const auto text = ReadProxySetting<String>(name);
  if (!text.empty()) field = Common::ConvertToUtf8(text);
}

void TraceProxy(const std::string& text) {
  Common::TraceMessage(Common::kLogVerbose, 0, 0, text.substr(0, kMaxTraceLength).c_str());
}

}  // namespace

void LoadTlsDefaults(GlobalOptions& options, const std::string& caFile) {
  // Replaces the CA file in any case, so a path set on the options earlier is lost, even to an
  // empty one.
  options.SetCaFile(GetCACertificatesLocation(caFile));
  options.SetVerifyHost(ReadVerifySetting(VerifyHostValueKey, 2));
  options.SetVerifyPeer(ReadVerifySetting(VerifyPeerValueKey, 1));
}

// When the proxy is disabled, the record stays untouched. When it is enabled, fields may have
// changed even though the result is false, for example when a port is stored but no host is known.
bool ReadHttpProxySettings(OstrelClient::ProxySettings& proxy) {
  if (ReadProxySetting<std::uint32_t>(u"Enabled") == 0) {
    TraceProxy("HTTP proxy is disabled by Brenvik settings");
    return false;
  }
  TraceProxy("HTTP proxy is enabled by Brenvik settings");

  ReadProxyText(u"Host", proxy.Host);
  if (const auto port = ReadProxySetting<std::uint32_t>(u"Port"); port != 0) {
    proxy.Port = static_cast<std::uint16_t>(port);
  }
  // Traced before the login and the password are read; the text is built from host and port alone.
  TraceProxy("Brenvik provided HTTP proxy settings " + proxy.Host + ':' +
             std::to_string(proxy.Port));
  ReadProxyText(u"Login", proxy.Login);
  ReadProxyText(u"Password", proxy.Password);
  return !proxy.Host.empty() && proxy.Port != 0;
}

}  // namespace Http::Curl
