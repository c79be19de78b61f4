#include "rest/handler.h"

#include <gtest/gtest.h>

#include "tests/support/rest/call.h"

namespace ZqmRestApi {
namespace {

TEST(Handler, ListsTheDecodedIdOfThePath) {
  const auto listId = [](RequestPtr request, const Runtime::ServiceHolder&) {
    Json::Value items;
    items.append(GetIdFromPath(*request));
    return Http::MakeJsonResponse(Http::Status::kOk, MakeListDocument(items));
  };
  EXPECT_EQ(Testing::Call(listId, {.id = "a%20b"}).body, "{\"data\":[\"a b\"],\"total\":1}\n");
}

}  // namespace
}  // namespace ZqmRestApi
