#include "rest/handler.h"

namespace ZqmRestApi {

std::string GetIdFromPath(const Http::Request& request) {
  return request.GetUri().GetPath().capture;
}

std::string GetQueryValue(const Http::Request& request, const std::string& name) {
  std::string value;
  request.GetUri().GetQueryObject().Get(name, value);
  return value;
}

ResponsePtr MakePlainTextResponse(std::string text) {
  return Http::MakeTextResponse(Http::Status::kOk, std::move(text),
                                {{Http::kContentTypeHeader, Http::kTextContentType}});
}

ResponsePtr MakeSuccessResponse() {
  return Http::MakeJsonResponse(Http::Status::kOk, Json::Value());
}

Json::Value MakeListDocument(Json::Value items) {
  Json::Value document;
  document["total"] = items.size();
  document["data"] = std::move(items);
  return document;
}

Common::Error WrapFailure(const char* text, const Common::Error& cause, Common::LineTag where) {
  return Common::Error(Http::kHandlerFailed, text, where).WithReason(cause);
}

}  // namespace ZqmRestApi
