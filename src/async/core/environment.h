// Carries the host's thread environment over to the thread on which work goes on.
#pragma once

#include "async/core/service.h"

namespace Async {

// Makes an environment current until the end of the scope. Does nothing for an empty one.
class ThreadEnvironmentScope : Common::NonCopyable {
 public:
  // The executor is needed only with an environment.
  ThreadEnvironmentScope(Executor* executor, std::shared_ptr<ThreadEnvironment> environment);
  ~ThreadEnvironmentScope();

 private:
  const std::shared_ptr<ThreadEnvironment> environment_;
  std::shared_ptr<ThreadEnvironment> saved_;
};

// The environment of the thread that made this object; an empty one when there is no service.
class CapturedEnvironment {
 public:
  CapturedEnvironment();

  // The scope does not refer to this object.
  [[nodiscard]] ThreadEnvironmentScope Enter() const { return {executor_, environment_}; }

 private:
  Executor* executor_ = nullptr;
  std::shared_ptr<ThreadEnvironment> environment_;
};

// Completes its delegate inside the environment of the thread that made it.
class EnvironmentPreservingHandler final : public ActionHandler {
 public:
  explicit EnvironmentPreservingHandler(ActionHandler& delegate) : delegate_(delegate) {}
  void Completed(const Common::Error& result) override;

 private:
  ActionHandler& delegate_;
  const CapturedEnvironment environment_;
};

}  // namespace Async
