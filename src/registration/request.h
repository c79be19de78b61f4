#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <json/value.h>

#include "common/text/string.h"
#include "http/message/request.h"
#include "net/transport_records.h"
#include "registration/environment.h"

namespace AgentRestApi {

// How an on-premise server is trusted.
enum class HttpsMode : std::uint32_t { Default = 2, SystemStore = 3, CaBundle = 4, PinnedKey = 5 };

// The body of a registration request. The members are named after its keys.
// A plain value: any thread may read it while no thread changes it.
struct RegistrationRequest {
  bool IsCloud() const { return environment == kCloud; }
  // With the environment's port in place of 0.
  Http::ServerAddress GetServer() const {
    return {address, port != 0 ? port : DefaultPort(IsCloud())};
  }

  std::string environment;
  std::string address;
  std::uint32_t port = 0;
  Common::String tenant_id;
  Common::String login;
  Common::String password;
  std::string token;
  // These three serve the agent core only, as does the deployment tag.
  std::string refresh_token;
  std::string client_id;
  std::string uid;
  bool update = false;                 // Repeats or upgrades an existing registration.
  bool skip_vdl_registration = false;  // The server gets a client but no agent record.
  bool transient = false;
  std::string agent_type;  // From the route.
  HttpsMode https_mode = HttpsMode::Default;
  std::string apigw_pinnedpubkey;
  std::string deployment_tag;
};

// Fills all but `agent_type`. Throws the body reader's errors and kInvalidRequest, and for a
// negative port std::runtime_error.
void ConvertRegistrationRequest(std::unique_ptr<Http::Request> request,
                                RegistrationRequest& record);

// Throws kInvalidRequest when the object has the key with a value of another type.
void ValidateJsonType(const Json::Value& object, const std::string& key, Json::ValueType type);

}  // namespace AgentRestApi
