#include "rest/handler.h"

namespace ZqmRestApi {

std::string GetIdFromPath(const Http::Request& request) {
  return request.GetUri().GetPath().capture;
}

ResponsePtr MakeSuccessResponse() { return Http::MakeErrorResponse(Common::SuccessError); }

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
