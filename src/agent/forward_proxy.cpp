#include "agent/forward_proxy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "common/diagnostics/log.h"
#include "common/system/process.h"
#include "common/text/format_message.h"
#include "common/text/strings.h"
#include "file/file_io.h"
#include "file/file_name.h"
#include "net/tls/key_probe.h"

namespace AgentRestApi {
namespace {

constexpr std::string_view kConfigPath = "/opt/brenvik/var/ostrel/forward-proxy.yaml";
constexpr std::string_view kConfigPattern =
    "local-only: false\n"
    "whitelist-only: false\n"
    "whitelist:\n"
    "  - address: {0}:{1}\n"
    "    mitm: true\n"
    "    pubkey-sha256: {2}\n";

// Bounds how long a silent gateway can hold up all registrations.
constexpr std::chrono::seconds kProbeTimeout{20};

// The host comes from the server's answer; other characters could add settings to the file.
bool IsHostCharacter(char c) {
  return Common::IsAsciiLetter(c) || Common::IsAsciiDigit(c) ||
         std::string_view(".-_:[]%").find(c) != std::string_view::npos;
}

// Readers see the old content or the new. An existing file's permissions stay.
void ReplaceFile(const std::string& path, std::string_view content) {
  std::optional<std::uint32_t> permissions;
  if (struct stat old{}; stat(path.c_str(), &old) == 0) permissions = old.st_mode & ACCESSPERMS;

  const std::string temporary = path + ".new";
  try {
    File::WriteBinaryFile(File::ConvertFileNameToString(temporary), content.data(), content.size(),
                          permissions);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) throw Common::MakePosixError(errno);
  } catch (const Common::Error&) {
    unlink(temporary.c_str());
    throw;
  }
}

}  // namespace

void WriteForwardProxyConfig(const std::string& host, std::uint32_t port) {
  if (!std::ranges::all_of(host, IsHostCharacter)) {
    ZQM_LOG_ERROR("The forward proxy is not configured: the gateway's host name is malformed.");
    return;
  }

  const std::string pins = Network::ProbePublicKeys(host, port, kProbeTimeout);
  const std::string path = Common::SystemPath(kConfigPath);
  try {
    ReplaceFile(path, Common::FormatMessage(kConfigPattern, host, port, pins));
  } catch (const Common::Error& error) {
    ZQM_LOG_CHAIN(Common::kLogError, nullptr, error,
                  "Can't write the forward proxy configuration %s. Error: ", path.c_str());
    return;
  }
  if (pins.empty()) {
    ZQM_LOG_WARNING("The gateway %s:%u presented no public key to pin.", host.c_str(), port);
  }
}

}  // namespace AgentRestApi
