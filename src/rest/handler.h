// What the route handlers share. Each is an Http::HandlerFunction, declared in its resource's
// folder and listed in plugin/routes.cpp.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

#include "http/error_response.h"
#include "http/errors.h"
#include "http/handler_function.h"
#include "http/http_format.h"

namespace ZqmRestApi {

using RequestPtr = std::unique_ptr<Http::Request>;
using ResponsePtr = std::unique_ptr<Http::Response>;

// What the route's capture group matched.
std::string GetIdFromPath(const Http::Request& request);

// Still percent-encoded; empty when the query has no such parameter.
std::string GetQueryValue(const Http::Request& request, const std::string& name);

// 200 with the text as it is.
ResponsePtr MakePlainTextResponse(std::string text);

// 200 with the JSON value null.
ResponsePtr MakeSuccessResponse();

// {"total": the number of items, "data": the items}
Json::Value MakeListDocument(Json::Value items);

// Http::kHandlerFailed with that text, over the cause.
Common::Error WrapFailure(const char* text, const Common::Error& cause,
                          Common::LineTag where = Common::LineTag::Here());

// The action's response. A Common::Error that it throws is answered as WrapFailure of it, with the
// status that the cause gives.
template <typename Action>
ResponsePtr AnswerOrWrapFailure(const char* text, Action&& action,
                                Common::LineTag where = Common::LineTag::Here()) {
  try {
    return action();
  } catch (const Common::Error& cause) {
    return Http::MakeErrorResponse(WrapFailure(text, cause, where));
  }
}

}  // namespace ZqmRestApi
