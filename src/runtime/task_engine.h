// The components of the service's task engine, which does all work as activities. Thread-safe.
#pragma once

#include "common/error/error.h"
#include "runtime/duv_message.h"

namespace Async {
class ActionHandler;
class Job;
}  // namespace Async

namespace Duv {

class MessageTranslator {
 public:
  virtual ~MessageTranslator() = default;
  // After success the route is ready for the brain.
  [[nodiscard]] virtual Common::Error Translate(Message message, CommandRoute& route) = 0;
};

class Brain {
 public:
  virtual ~Brain() = default;
  // An asynchronous action. It succeeds once it has started the activity, whose id it has then
  // written; the activity may go on for any time.
  virtual std::shared_ptr<Async::Job> ExecuteCommand(CommandRoute route, Common::Guid& activityId,
                                                     Async::ActionHandler& handler) = 0;
  virtual void SetStandbyMode(bool standby) = 0;
};

struct ActivitySignal {
  static constexpr std::uint32_t kCancel = 1;

  Common::Guid activityId{};
  std::uint32_t code = 0;
  std::shared_ptr<const Por::View::Unit> reason{};  // An error unit.
  std::array<std::uint8_t, 16> token{};             // The service's.
};

class MessageProcessor {
 public:
  virtual ~MessageProcessor() = default;
  // Success means that the signal was accepted, not that the activity has obeyed it.
  [[nodiscard]] virtual Common::Error SendSignal(const ActivitySignal& signal) = 0;
};

}  // namespace Duv
