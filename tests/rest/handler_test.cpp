#include "rest/handler.h"

#include <gtest/gtest.h>

#include "http/http_format.h"
#include "tests/support/rest/call.h"

namespace ZqmRestApi {
namespace {

TEST(Handler, TheIdIsTheCaptureThatTheServerDecoded) {
  const auto listId = [](RequestPtr request, const Runtime::ServiceHolder&) {
    Json::Value items;
    items.append(GetIdFromPath(*request));
    return Http::MakeJsonResponse(Http::Status::kOk, MakeListDocument(items));
  };
  EXPECT_EQ(Testing::Call(listId, {.id = "a%20b"}).body, "{\"data\":[\"a b\"],\"total\":1}\n");
}

TEST(Handler, SuccessIsAJsonNull) {
  const auto succeed = [](RequestPtr, const Runtime::ServiceHolder&) {
    return MakeSuccessResponse();
  };
  const Testing::Answer answer = Testing::Call(succeed);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, "null\n");
  EXPECT_EQ(answer.headers.at("Content-Type"), "application/json");
}

}  // namespace
}  // namespace ZqmRestApi
