#include "registration/request.h"

#include <stdexcept>

#include "common/text/format_message.h"
#include "http/http_format.h"
#include "json/strict.h"
#include "registration/errors.h"

namespace AgentRestApi {
namespace {

using StrictJson::HasMember;
using StrictJson::Member;

// In the order of checking, which decides the field that an error names.
constexpr std::pair<const char*, Json::ValueType> kFields[] = {
    {"environment", Json::stringValue},
    {"address", Json::stringValue},
    {"port", Json::intValue},
    {"tenant_id", Json::stringValue},
    {"login", Json::stringValue},
    {"password", Json::stringValue},
    {"token", Json::stringValue},
    {"refresh_token", Json::stringValue},
    {"client_id", Json::stringValue},
    {"uid", Json::stringValue},
    {"update", Json::booleanValue},
    {"skip_vdl_registration", Json::booleanValue},
    {"transient", Json::booleanValue},
    {"apigw_pinnedpubkey", Json::stringValue},
    {"apigw_verify_ca_sys", Json::booleanValue},
    {"apigw_verify_ca_bundle", Json::booleanValue},
    {"deployment_tag", Json::stringValue},
};

// The reader calls numbers up to 2^63 signed, but to callers an integer ends at 2^31.
bool HasType(const Json::Value& value, Json::ValueType type) {
  return value.type() == type &&
         (type != Json::intValue || StrictJson::AsInt64(value) <= Json::Value::maxInt);
}

// Every negative integer has the same answer, also one below the range of 32 bits.
std::uint32_t ReadPort(const Json::Value& port) {
  if (StrictJson::AsInt64(port) < 0) {
    throw std::runtime_error("Negative integer can not be converted to unsigned integer");
  }
  return StrictJson::AsUInt(port);
}

HttpsMode ChooseHttpsMode(const Json::Value& body) {
  if (HasMember(body, "apigw_pinnedpubkey")) return HttpsMode::PinnedKey;
  if (StrictJson::AsBool(Member(body, "apigw_verify_ca_sys"))) return HttpsMode::SystemStore;
  if (StrictJson::AsBool(Member(body, "apigw_verify_ca_bundle"))) return HttpsMode::CaBundle;
  return HttpsMode::Default;
}

}  // namespace

void ValidateJsonType(const Json::Value& object, const std::string& key, Json::ValueType type) {
  if (HasMember(object, key) && !HasType(Member(object, key), type)) {
    throw Common::Error(kInvalidRequest,
                        Common::FormatMessage(u"Field \"{0}\" has invalid type.", key));
  }
}

void ConvertRegistrationRequest(std::unique_ptr<Http::Request> request,
                                RegistrationRequest& record) {
  const Json::Value body = Http::ReadJsonBody(*request, {Json::objectValue});
  for (const auto& [key, type] : kFields) ValidateJsonType(body, key, type);
  const auto text = [&body](const char* key) { return StrictJson::AsString(Member(body, key)); };
  const auto flag = [&body](const char* key) { return StrictJson::AsBool(Member(body, key)); };

  record.update = flag("update");
  for (const char* key : {"environment", "address"}) {
    if (!record.update && !HasMember(body, key)) {
      throw Common::Error(kInvalidRequest,
                          Common::FormatMessage(u"Field \"{0}\" is required.", key));
    }
  }
  record.https_mode = ChooseHttpsMode(body);
  record.apigw_pinnedpubkey = text("apigw_pinnedpubkey");
  record.deployment_tag = text("deployment_tag");
  record.environment = text("environment");
  record.address = text("address");
  if (record.address.ends_with('/')) record.address.pop_back();
  record.port = ReadPort(Member(body, "port"));
  record.tenant_id = Common::ToUtf16String(text("tenant_id"));
  record.login = Common::ToUtf16String(text("login"));
  record.password = Common::ToUtf16String(text("password"));
  record.token = text("token");
  record.refresh_token = text("refresh_token");
  record.client_id = text("client_id");
  record.uid = text("uid");
  record.skip_vdl_registration = flag("skip_vdl_registration");
  record.transient = flag("transient");
}

}  // namespace AgentRestApi
