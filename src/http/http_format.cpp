#include "http/http_format.h"

#include <array>

#include "common/text/format_message.h"
#include "common/time/time_format.h"
#include "http/errors.h"
#include "json/strict.h"

namespace Http {

std::unique_ptr<Response> MakeJsonResponse(std::uint16_t status, const Json::Value& body,
                                           HeaderMap headers) {
  return MakeJsonResponse(status, StrictJson::WriteCompact(body), std::move(headers));
}

std::unique_ptr<Response> MakeJsonResponse(std::uint16_t status, std::string text,
                                           HeaderMap headers) {
  headers[kContentTypeHeader] = kJsonContentType;
  return MakeTextResponse(status, std::move(text), std::move(headers));
}

std::string GetRequestBodyText(const Request& request) {
  return std::string(ViewBody(request.GetBody()));
}

// Parsed where it lies: a large body is not copied once more.
Json::Value ReadJsonBody(const Request& request, const JsonTypes& accepted) {
  return GetJsonBody(ViewBody(request.GetBody()), accepted);
}

Json::Value GetJsonBody(std::string_view text, const JsonTypes& accepted) {
  Json::Value value;
  if (std::string errors; !StrictJson::Parse(text, value, &errors)) {
    throw Common::Error(kBadRequest, "Failed to parse request json: " + errors);
  }
  if (!accepted.contains(value.type())) {
    throw Common::Error(
        kWrongFormat, Common::FormatMessage(
                          "Body type mismatch. Expected one of '{0}' types. Actual type is '{1}'.",
                          JoinJsonTypeNames(accepted), JsonTypeName(value.type())));
  }
  return value;
}

std::string JsonTypeName(Json::ValueType type) {
  constexpr std::array kNames = {"null",   "int",     "uint",  "real",
                                 "string", "boolean", "array", "object"};
  const auto index = static_cast<std::size_t>(type);
  return index < kNames.size() ? kNames[index] : "unknown";
}

std::string JoinJsonTypeNames(const JsonTypes& types) {
  std::string names;
  for (const Json::ValueType type : types) {
    if (!names.empty()) names += ", ";
    names += JsonTypeName(type);
  }
  return names;
}

Json::Value TimeToJson(const Common::DateTime& time) {
  if (!time.IsValid()) return {};
  Common::String text;
  Common::CreateTimeFormatISO(Common::TimePart::DateAndTime, Common::ZoneMode::Designator,
                              /*milliseconds=*/true)
      ->Format(time, text);
  return Common::NarrowToBytes(text);
}

Json::Value UnixTimeToJson(std::int64_t seconds) {
  return TimeToJson(Common::DateTime(Common::DateTime::Kind::Utc, seconds));
}

}  // namespace Http
