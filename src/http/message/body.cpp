/*
 * Keeps a body as a chain of shared blocks and gives it out in one piece through GetData or block
 * by block through WriteAsync. Reading joins the blocks only when the first is too short, and
 * keeps the result for later calls. Writing copies the block list, not the bytes, into a job that
 * the stream holds as its handler, so the body may go first.
 */
#include "http/message/body.h"

#include <algorithm>

#include "common/errors.h"

namespace Http {
namespace {

// Keeps the blocks alive for as long as the stream or the caller holds on to the write.
class WriteJob final : public Async::Job,
                       public std::enable_shared_from_this<WriteJob>,
                       public Streams::AsyncWriteHandler {
 public:
  WriteJob(BlockList blocks, Streams::AsyncOutputStream& stream, AsyncWriteHandler& handler)
      : blocks_(std::move(blocks)), stream_(stream), handler_(handler) {}

  void Start() {
    if (blocks_.empty()) {
      handler_.OnWriteFinished(Common::SuccessError);
    } else {
      // The job needs an owning shared_ptr before shared_from_this works, so the constructor
      // cannot do this.
      stream_.WriteAsync(blocks_, shared_from_this());
    }
  }

  void Cancel() override { stream_.Cancel(Common::Error(Common::kOperationFailed)); }
  void OnWriteFinished(const Common::Error& result) override { handler_.OnWriteFinished(result); }

 private:
  const BlockList blocks_;
  Streams::AsyncOutputStream& stream_;
  AsyncWriteHandler& handler_;
};

}  // namespace

const std::uint8_t* BlockChainBody::GetData(std::uint64_t wanted) {
  if (blocks_.empty()) return nullptr;
  const std::uint64_t size = GetSize();
  // With blocks of 4 and 6 bytes, a call for 3 points into the first block, while one for 8 joins
  // all 10.
  if (blocks_.front().length >= std::min(wanted, size)) return blocks_.front().data.get();
  if (joined_.empty()) {
    joined_.reserve(size);
    for (const auto& [data, length] : blocks_) {
      joined_.insert(joined_.end(), data.get(), data.get() + length);
    }
  }
  return joined_.data();
}

std::uint64_t BlockChainBody::GetSize() const {
  std::uint64_t size = 0;
  for (const Block& block : blocks_) size += block.length;
  return size;
}

std::shared_ptr<Async::Job> BlockChainBody::WriteAsync(Streams::AsyncOutputStream& stream,
                                                       Streams::AsyncWriteHandler& handler) {
  const auto job = std::make_shared<WriteJob>(blocks_, stream, handler);
  job->Start();
  return job;
}

Block MakeBlock(std::string bytes) {
  // The text moves to its final place before its address is taken, as a short string keeps its
  // bytes inside the object.
  const auto storage = std::make_shared<const std::string>(std::move(bytes));
  return {{storage, reinterpret_cast<const std::uint8_t*>(storage->data())}, storage->size()};
}

std::string_view ViewBody(Body& body) {
  return {reinterpret_cast<const char*>(body.GetData(Body::kWhole)), body.GetSize()};
}

std::unique_ptr<Body> BodyOrEmpty(std::unique_ptr<Body> body) {
  return body != nullptr ? std::move(body) : std::make_unique<BlockChainBody>();
}

}  // namespace Http
