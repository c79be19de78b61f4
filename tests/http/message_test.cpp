/*
 * Checks the parts that messages are made of: methods, headers, URIs, the text stream and bodies.
 * A body is a chain of blocks that is joined only when needed, and it can be written to a stream
 * by a job that goes on without it. PendingWrite stands at both ends of such a write and lets the
 * test decide when and how it finishes.
 */
#include <gmock/gmock.h>

#include "common/errors.h"
#include "http/message/request.h"
#include "http/message/string_stream.h"
#include "tests/support/errors.h"
#include "tests/support/rest/call.h"

namespace Http {
namespace {

TEST(Method, NamesGoBothWays) {
  EXPECT_EQ(MethodToString(Method{15}), "PATCH");
  // A number without a name still gives a text, whereas a name that is not known gives no method
  // at all. Names must match in case.
  EXPECT_EQ(MethodToString(Method{16}), "UNKNOWN");
  EXPECT_EQ(ParseMethod("DELETE"), Method{4});
  EXPECT_EQ(ParseMethod("delete"), std::nullopt);
}

TEST(Headers, InsertKeepsSetReplacesAndCaseMatters) {
  StdMapHeaders headers(HeaderMap{{"Authorization", "old"}});
  std::string value;
  // Lookup goes by exact case, so the spelling used for storing is the one to ask with.
  EXPECT_FALSE(headers.Get("authorization", value));
  // A false result means that the name was there already and "old" was kept.
  EXPECT_FALSE(headers.Insert("Authorization", "inserted"));
  EXPECT_TRUE(headers.Get("Authorization", value) && value == "old");
  headers.Assign("Authorization", "new");
  EXPECT_TRUE(headers.Get("Authorization", value) && value == "new");
}

TEST(Uri, DescriptionShowsOnlyThePartsThatArePresent) {
  // Without a host neither scheme nor port is shown, and without a scheme the host stands alone.
  // The last row has user and password, which must not appear in the text. Its port is above the
  // signed 32-bit range and so must be printed as unsigned.
  const struct {
    const char* scheme;
    UriAuthority authority;
    const char* text;
  } cases[] = {
      {"http", {.port = 80}, "PUT /p?a=1&b=2#f"},
      {"", {.host = "h"}, "PUT h/p?a=1&b=2#f"},
      {"http", {"user", "secret", "h", 4000000000}, "PUT http://h:4000000000/p?a=1&b=2#f"},
  };
  for (const auto& [scheme, authority, text] : cases) {
    SimpleUri uri;
    uri.SetScheme(scheme);
    uri.SetAuthority(authority);
    uri.SetPath({.text = "/p"});
    uri.AppendQuery("a=1");
    uri.AppendQuery("b=2");
    uri.SetFragment("f");
    EXPECT_EQ(BuildRequestUriText(Method::Put, uri), text);
  }
}

TEST(StringStream, GrowsAndSurvivesAFormatterFailure) {
  BufferedStringStream<1024> stream;
  // Longer than the 1024 of the stream's type, so the first append already has to grow.
  const std::string text(1500, 'x');
  stream.Append("%s", text.c_str());
  stream.Append("%ls", L"\xD800");  // No locale can encode it.
  stream.Append("%d", 7);
  // The failed append leaves no trace, and the 7 follows straight after the last x.
  EXPECT_EQ(stream.GetText(), text + "7");
}

TEST(Request, CopyForLogOutlivesTheRequest) {
  auto request = Testing::MakeRequest(
      {.query = "q", .body = "content", .headers = {{"A", "b"}}, .method = Method::Post});
  request->SetText("text");
  request->GetUri().SetFragment("f");
  const std::uint64_t id = request->GetId();
  const auto copy = CopyRequestForLog(*request);
  // The original is gone before the copy is read, so the copy must own all that it shows.
  request.reset();

  std::string header;
  EXPECT_EQ(copy->GetId(), id);
  // The fragment set above is missing here, and so is the text below: the copy leaves both out.
  EXPECT_EQ(BuildRequestUriText(copy->GetMethod(), copy->GetUri()), "POST /test?q");
  EXPECT_TRUE(copy->GetHeaders().Get("A", header));
  EXPECT_EQ(ViewBody(copy->GetBody()), "content");
  EXPECT_EQ(copy->GetText(), "");
  copy->SetBody(nullptr);
  // Taking the body away leaves an empty one that can still be asked and answers with null data.
  EXPECT_EQ(copy->GetBody().GetData(Body::kWhole), nullptr);
}

TEST(Body, JoinsItsBlocksOnlyWhenAskedForMoreThanTheFirst) {
  const Block first = MakeBlock("abc");
  BlockChainBody body({first, MakeBlock("defgh")});
  // Three bytes lie within the first block, so its own memory is returned without a copy.
  EXPECT_EQ(body.GetData(3), first.data.get());
  // The fourth byte lies in the second block, so now all eight are joined. The later request for 8
  // gets the same memory and joins nothing again.
  const std::uint8_t* const joined = body.GetData(4);
  EXPECT_EQ(ViewBody(body), "abcdefgh");
  EXPECT_EQ(body.GetData(8), joined);
}

// Plays the stream and the receiver of the result at once. WriteAsync only notes what it is given,
// so the write stays open until the test calls handler. blocks is borrowed and belongs to the
// write.
struct PendingWrite final : Streams::AsyncOutputStream, Streams::AsyncWriteHandler {
  Common::Error Cancel(const Common::Error& reason) override { return cancelled = reason; }
  void WriteAsync(const BlockList& list, std::shared_ptr<AsyncWriteHandler> writer) override {
    blocks = &list;
    handler = std::move(writer);
  }
  void OnWriteFinished(const Common::Error& error) override { results.push_back(error); }

  const BlockList* blocks = nullptr;
  std::shared_ptr<AsyncWriteHandler> handler;
  Common::Error cancelled;
  std::vector<Common::Error> results;
};

TEST(Body, AWriteOutlivesTheBodyAndReportsWhatTheStreamReports) {
  PendingWrite write;
  // The body is a temporary that is gone after this statement, and the job follows below. From
  // then on handler is all the test holds of the write, and the blocks must still be readable.
  auto job = StringBody("bytes").WriteAsync(write, write);
  job->Cancel();
  job.reset();
  EXPECT_TRUE(Testing::HasCode(write.cancelled, 1));
  // Cancelling only passes the request on to the stream. The write is not over until the stream
  // says so.
  EXPECT_TRUE(write.results.empty());

  BlockChainBody written(*write.blocks);
  EXPECT_EQ(ViewBody(written), "bytes");
  // The stream ends with an error other than the cancellation, and that one must arrive, exactly
  // once.
  write.handler->OnWriteFinished(Common::Error(Common::kOutOfMemory));
  ASSERT_EQ(write.results.size(), 1u);
  EXPECT_TRUE(Testing::HasCode(write.results[0], Common::kOutOfMemory));
}

TEST(Body, AnEmptyOneIsWrittenAtOnce) {
  PendingWrite write;
  BlockChainBody().WriteAsync(write, write);
  // Without blocks the stream is not called at all, and success is reported before WriteAsync
  // returns.
  EXPECT_EQ(write.blocks, nullptr);
  ASSERT_EQ(write.results.size(), 1u);
  EXPECT_SUCCESS(write.results[0]);
}

}  // namespace
}  // namespace Http
