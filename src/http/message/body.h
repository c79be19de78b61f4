#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "common/non_copyable.h"
#include "http/message/streams.h"

namespace Http {

// The content of a request or response. One thread uses it at a time.
class Body : Common::NonCopyable {
 public:
  static constexpr std::uint64_t kWhole = std::numeric_limits<std::uint64_t>::max();

  virtual ~Body() = default;

  // True when all the bytes are at hand.
  virtual bool IsComplete() const = 0;
  // The first `wanted` bytes, or all if there are fewer, in one piece that lives as long as the
  // body. Null for a body without blocks.
  virtual const std::uint8_t* GetData(std::uint64_t wanted) = 0;
  virtual std::uint64_t GetSize() const = 0;
  // The stream and the handler must outlive the write; the body need not. The handler may be
  // called before this returns.
  virtual std::shared_ptr<Async::Job> WriteAsync(Streams::AsyncOutputStream& stream,
                                                 Streams::AsyncWriteHandler& handler) = 0;
};

class BlockChainBody : public Body {
 public:
  explicit BlockChainBody(BlockList blocks = {}) : blocks_(std::move(blocks)) {}

  bool IsComplete() const override { return true; }
  const std::uint8_t* GetData(std::uint64_t wanted) override;
  std::uint64_t GetSize() const override;
  std::shared_ptr<Async::Job> WriteAsync(Streams::AsyncOutputStream& stream,
                                         Streams::AsyncWriteHandler& handler) override;

 private:
  BlockList blocks_;
  std::vector<std::uint8_t> joined_;  // Made on demand.
};

class BlockBody : public BlockChainBody {
 public:
  explicit BlockBody(Block block) : BlockChainBody({std::move(block)}) {}
};

Block MakeBlock(std::string bytes);

class StringBody final : public BlockBody {
 public:
  explicit StringBody(std::string text) : BlockBody(MakeBlock(std::move(text))) {}
};

// All the bytes. The view lives as long as the body.
std::string_view ViewBody(Body& body);

// The body, or an empty one in place of null.
std::unique_ptr<Body> BodyOrEmpty(std::unique_ptr<Body> body);

}  // namespace Http
