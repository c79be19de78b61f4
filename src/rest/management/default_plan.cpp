#include "rest/management/default_plan.h"

#include <algorithm>

#include "agent/ostrel_client.h"
#include "common/diagnostics/log.h"
#include "common/text/strings.h"
#include "json/strict.h"
#include "por/handle/value_getter.h"
#include "rest/handler.h"
#include "rest/query.h"
#include "rest/resources/machine.h"

namespace ZqmRestApi {
namespace {

constexpr char kQuotaReached[] = "resourceQuotaReached";

// The last of the machine's own instances; the null GUID when it has none.
Common::Guid ReadInstanceId(const Runtime::ServiceHolder& services) {
  Common::Guid id;
  for (const auto& row : ReadRows(services, MakeMaskedQuery(MakeMachineInstancePattern(), {"ID"})))
    id = Por::Util::GetValue<Common::Guid>(row.Get("ID"));
  return id;
}

// The value goes into a header, which a control character could end.
std::string ReadLanguage(const Http::Request& request) {
  std::string language = GetQueryValue(request, "language");
  if (std::ranges::any_of(language, [](unsigned char c) { return c < 0x20 || c == 0x7F; })) {
    throw Common::Error(Http::kWrongFormat, "The language must not hold control characters.");
  }
  return language;
}

Json::Value MakeRefusalDocument(const std::string& reply) {
  Json::Value json;
  if (StrictJson::Parse(reply, json) && json.isObject() && json["reason"] == kQuotaReached) {
    const Json::Value& code = json["serCode"];
    if (code.isNull() || code.isString() || code.isBool()) {
      // Clients know the domain by this spelling.
      return Http::MakeErrorDocument("applyDefualtBackupPlan", kQuotaReached,
                                     StrictJson::AsString(code));
    }
  }
  return Http::MakeErrorDocument("authn", reply, "");
}

// The channel to the management server.
class QuillaneProvider {
 public:
  explicit QuillaneProvider(const Runtime::ServiceHolder& services)
      : agentCore_(OstrelClient::GetClient(services)) {}

  // Throws RestApi::Error when the server refuses.
  Http::TransportResult RequestToVdl(const Http::TransportRequest& request) const {
    Http::TransportResult result = agentCore_.SendRequest("POST", request, {}, nullptr);
    if (Http::Status::IsSuccess(result.code)) return result;

    const std::string reply(result.body.begin(), result.body.end());
    ZQM_LOG_INFO("Request to VDL failed with status: %ld, body: %s", result.code, reply.c_str());
    const bool isFinalStatus = result.code >= 300 && result.code <= 599;
    throw RestApi::Error{
        isFinalStatus ? static_cast<std::uint16_t>(result.code) : Http::Status::kBadGateway,
        MakeRefusalDocument(reply)};
  }

 private:
  OstrelClient::Client& agentCore_;
};

}  // namespace

ResponsePtr ApplyDefaultBackupPlan(RequestPtr request, const Runtime::ServiceHolder& services) {
  Json::Value document;
  document["resourcesIds"].append(Common::GuidToString(ReadInstanceId(services)));
  const std::string body = StrictJson::WriteCompact(document);

  Http::TransportRequest call;
  call.path = "/qn/api/vdl/resource_operations/apply_default_backup_plan";
  call.body.assign(body.begin(), body.end());
  call.headers[Http::kContentTypeHeader] = Http::kJsonContentType;
  if (std::string language = ReadLanguage(*request); !language.empty())
    call.headers["Accept-Language"] = std::move(language);

  QuillaneProvider(services).RequestToVdl(call);
  return MakeSuccessResponse();
}

}  // namespace ZqmRestApi
