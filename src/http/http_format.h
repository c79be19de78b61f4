// JSON in requests and responses.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <json/value.h>

#include "http/message/request.h"
#include "http/message/response.h"
#include "net/header_names.h"

namespace Common {
class DateTime;
}

namespace Http {

using JsonTypes = std::set<Json::ValueType>;

// One line of JSON. The content type replaces any that `headers` holds.
std::unique_ptr<Response> MakeJsonResponse(std::uint16_t status, const Json::Value& body,
                                           HeaderMap headers = {});
// The same for a document already written as MakeJsonResponse would write it.
std::unique_ptr<Response> MakeJsonResponse(std::uint16_t status, std::string text,
                                           HeaderMap headers = {});

std::string GetRequestBodyText(const Request& request);

// Both throw kBadRequest for what is no JSON, an empty body included, and kWrongFormat for a value
// of a type that is not accepted.
Json::Value ReadJsonBody(const Request& request, const JsonTypes& accepted);
Json::Value GetJsonBody(std::string_view text, const JsonTypes& accepted);

std::string JsonTypeName(Json::ValueType type);
std::string JoinJsonTypeNames(const JsonTypes& types);

// ISO 8601 with milliseconds and the zone; null for an invalid time.
Json::Value TimeToJson(const Common::DateTime& time);
Json::Value UnixTimeToJson(std::int64_t seconds);

}  // namespace Http
