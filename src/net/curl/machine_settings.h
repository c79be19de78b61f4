// The machine's TLS and proxy settings, from the registry. What cannot be read is no failure.
#pragma once

#include <string>

#include "net/proxy_settings.h"

namespace Http::Curl {

class GlobalOptions;

// Sets the CA file and the two verification switches. Without settings, everything is verified.
// A `caFile` that is not empty is trusted in place of the file that the settings name.
void LoadTlsDefaults(GlobalOptions& options, const std::string& caFile = {});

// When the proxy is enabled, each setting that is neither empty nor 0 replaces its field. True when
// it is enabled and the record then has a host and a port.
bool ReadHttpProxySettings(OstrelClient::ProxySettings& proxy);

}  // namespace Http::Curl
