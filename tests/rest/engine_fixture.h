#pragma once

#include <functional>

#include "async/core/action.h"
#include "protection/commands.h"
#include "runtime/task_engine.h"
#include "tests/activity/fixture.h"
#include "tests/support/rest/call.h"

namespace Testing {

// The real store, and a task engine that does what the test tells it to.
class ScriptedEngineTest : public testing::Test,
                           public Duv::MessageTranslator,
                           public Duv::Brain,
                           public Duv::MessageProcessor,
                           public Dori::Protection::ProtectionScheduler {
 protected:
  static constexpr std::uint32_t kCommandActivity = 99;

  ScriptedEngineTest() {
    using Runtime::ComponentId;
    components_.Add<Duv::MessageTranslator>(ComponentId::MessageTranslator, *this);
    components_.Add<Duv::Brain>(ComponentId::Brain, *this);
    components_.Add<Duv::MessageProcessor>(ComponentId::MessageProcessor, *this);
    components_.Add<ProtectionScheduler>(ComponentId::ProtectionScheduler, *this);
  }

  void Put(const Tree& object) { store_.store.Put(*object); }
  static std::string IdText(std::uint32_t number) { return Common::GuidToString(Id(number)); }

  Common::Error Translate(Duv::Message message, Duv::CommandRoute& route) override {
    route.message = std::move(message);
    return translation_;
  }
  std::shared_ptr<Async::Job> ExecuteCommand(Duv::CommandRoute route, Common::Guid& activityId,
                                             Async::ActionHandler& handler) override {
    commands_.push_back(route.message);
    activityId = Id(kCommandActivity);
    return Async::CompleteImmediately(onCommand_(route.message), handler);
  }
  void SetStandbyMode(bool) override { ADD_FAILURE(); }
  Common::Error SendSignal(const Duv::ActivitySignal& signal) override { return onSignal_(signal); }
  std::uint32_t GetTaskNumber(const Common::Guid&, std::uint32_t kind) override {
    return 10 + kind;
  }

  TestStore store_;
  Host::ComponentTable& components_ = store_.components;
  const Runtime::ServiceHolder services_{&components_};

  Common::Error translation_;
  std::vector<Duv::Message> commands_;
  std::function<Common::Error(const Duv::Message&)> onCommand_ = [](auto&) {
    return Common::Error();
  };
  std::function<Common::Error(const Duv::ActivitySignal&)> onSignal_;
};

}  // namespace Testing
