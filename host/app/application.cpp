#include "host/app/application.h"

#include <cerrno>
#include <chrono>

#include "common/error/error_text.h"
#include "host/components/agent_core.h"
#include "host/components/token_authority.h"
#include "host/errors.h"
#include "host/platform/logging.h"
#include "host/platform/system_root.h"
#include "http/access/link_constraints.h"

namespace Host {
namespace {

// The instant of the server's clock at which the wall clock reaches `time`.
Deadline OnServerClock(const Common::DateTime& time) {
  const Deadline now = Deadline::clock::now();
  const std::chrono::milliseconds left(
      Common::DateTime::DifferenceMs(time, Common::DateTime::NowUtc()));
  const auto most = std::chrono::floor<std::chrono::milliseconds>(Deadline::max() - now);
  return left < most ? now + left : Deadline::max();
}

// Accepts what the agent core accepts, as the routes with a token do, until the token expires.
TokenCheck MakeTokenCheck(AgentCore& agentCore) {
  return [&agentCore](const Http::Headers& headers) -> std::optional<Deadline> {
    std::string value;
    if (!headers.Get(Http::kAuthorizationHeader, value)) return std::nullopt;
    const std::optional<std::string_view> token = Http::BearerTokenOf(value);
    if (!token) return std::nullopt;
    const std::optional<Common::DateTime> until = agentCore.AcceptedUntil(std::string(*token));
    if (!until) return std::nullopt;
    return OnServerClock(*until);
  };
}

// What a start that cannot listen is told to give instead. A port that another program holds is
// the refusal that a first start meets most; a port below 1024 the system keeps for root, unless
// it was told otherwise. A fresh socket refuses with EINVAL only an IPv6 link-local address
// without its zone, which names the address on no interface.
constexpr ListenRemedy kListenRemedies[] = {
    {EADDRINUSE,
     "; another program serves there: give --listen 127.0.0.1:PORT to serve elsewhere, where port "
     "0 takes a free one"},
    {EACCES,
     "; a user other than root may not take a port below 1024: give --listen ADDRESS:PORT with a "
     "port of 1024 or more, where port 0 takes a free one"},
    {EADDRNOTAVAIL,
     "; the address is none of this machine's: give --listen with an address of this machine, "
     "such as 127.0.0.1:PORT"},
    {EINVAL,
     "; a link-local address is one of this machine's only with the interface that holds it: give "
     "--listen [ADDRESS%INTERFACE]:PORT, or an address of this machine, such as 127.0.0.1:PORT"},
};

}  // namespace

Application::Application(Options options, const std::filesystem::path& plugin)
    : options_(std::move(options)),
      listener_(options_.listen, kListenRemedies),
      state_(options_.state, StateFolder::Use::kStart) {
  SetLogLevel(options_.logLevel);
  SetSystemRoot(state_.SystemRoot());
  endpoint_ = listener_.Endpoint();
  const std::filesystem::path tokenKey = state_.Path() / kTokenKeyFile;
  const std::filesystem::path secretsKey = state_.Path() / kSecretsKeyFile;
  const bool tokenKeyLost = state_.WasUsed() && !std::filesystem::exists(tokenKey);
  const bool secretsKeyLost = state_.WasUsed() && !std::filesystem::exists(secretsKey);
  // The seed's objects are the store's from here on, and go once it holds them.
  services_.emplace(options_, std::move(options_.seedObjects), state_, components_,
                    provider_.Addons());
  if (tokenKeyLost) {
    notices_.push_back("made a new token key, " + tokenKey.string() +
                       ", in place of the missing one; tokens made before are refused");
  }
  // A folder that lacks it and holds a secret is refused.
  if (secretsKeyLost) {
    notices_.push_back("made a new key of the secrets, " + secretsKey.string() +
                       ", in place of the missing one; the state held no secret, so none is lost");
  }
  BuildRoutes(plugin);
  // Its bound is counted here, once, with the store open and the plug-in loaded.
  ConnectionLimits limits{.bodyBytes = options_.bodyLimit};
  // More would let the connections take the descriptors and the threads that the host needs to
  // accept and serve.
  if (options_.connections > limits.connections) {
    notices_.push_back("keeps at most " + std::to_string(limits.connections) +
                       " connections open, not the " + std::to_string(options_.connections) +
                       " of --max-connections, for which its descriptors or threads have no room");
  } else if (options_.connections != 0) {
    limits.connections = options_.connections;
  }
  serving_.server.emplace(std::move(listener_), router_, limits,
                          MakeTokenCheck(services_->GetAgentCore()));
  state_.Keep();
}

void Application::BuildRoutes(const std::filesystem::path& plugin) {
  // An error of the plug-in's making must not outlive its code, so only its text goes on.
  try {
    plugin_.LoadModule(Common::ToUtf16String(plugin.string())).ThrowIfFailure();
    for (Core::Addon* const addon : plugin_.List()) {
      addon->Initialize({&provider_, static_cast<std::uint32_t>(options_.logLevel)});
      if (auto* const builder = Common::DynamicCast<Http::ServerModelBuilder>(*addon)) {
        builder->Build(router_, components_);
      }
    }
  } catch (const Common::Error& error) {
    throw Failure("cannot start " + plugin.string() + ": " +
                  Common::ConvertToUtf8(Common::FormatErrorChain(error)));
  }
}

std::filesystem::path DefaultPluginPath() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
         "lib/libzqm_rest_api.so";
}

}  // namespace Host
