// The asynchronous output through which the service takes a body's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/error/error.h"

namespace Http {

// A run of bytes that shares the ownership of its storage.
struct Block {
  std::shared_ptr<const std::uint8_t> data;
  std::size_t length = 0;
};
using BlockList = std::vector<Block>;

namespace Async {

class Job {
 public:
  virtual ~Job() = default;
  // Asks the job to end early. Its result still arrives the usual way.
  virtual void Cancel() = 0;
};

}  // namespace Async

namespace Streams {

class AsyncWriteHandler {
 public:
  virtual ~AsyncWriteHandler() = default;
  virtual void OnWriteFinished(const Common::Error& result) = 0;
};

class AsyncOutputStream {
 public:
  virtual ~AsyncOutputStream() = default;

  virtual Common::Error Cancel(const Common::Error& reason) = 0;
  // Tells the handler once, on any thread. `blocks` stays valid for as long as the handler lives.
  virtual void WriteAsync(const BlockList& blocks, std::shared_ptr<AsyncWriteHandler> handler) = 0;
};

}  // namespace Streams
}  // namespace Http
