#pragma once

#include "async/core/action.h"

namespace Async {

class ActionConsumer {
 public:
  virtual ~ActionConsumer() = default;

  // Moves from `action` unless it refuses it with kActionRefused. After any failure the reader must
  // stop producing.
  virtual Common::Error Consume(std::unique_ptr<Action>& action) = 0;
};

class ActionReader {
 public:
  virtual ~ActionReader() = default;

  // Hands actions to the consumer, on any thread, and completes the handler after the last one.
  virtual std::shared_ptr<Job> Read(ActionConsumer& consumer, ActionHandler& handler) = 0;
};

// Runs the reader's actions one at a time, in order, while the reader is still producing. The first
// failure, of the reader or of an action, cancels the remaining actions and is the result. However
// the job ends, the handler is completed only after the reader and every started action.
std::shared_ptr<Job> AsynchronizeSequentially(std::unique_ptr<ActionReader> reader,
                                              ActionHandler& handler);

}  // namespace Async
