/*
 * Runs the plan commands against a scripted engine and checks what they send as well as what they
 * answer. Most activities are put where the commands look for them; onCommand_ does so while a
 * command is being handled, so that they can name the process that sent it. The tests read the
 * commands sent from commands_. One test brings its own post office, to decide when an activity
 * appears or listening fails.
 */
#include "host/errors.h"
#include "rest/plans/deployment.h"
#include "rest/plans/plan_operations.h"
#include "rest/plans/plan_run.h"
#include "tests/rest/engine_fixture.h"

namespace ZqmRestApi {
namespace {

using namespace Testing;
using namespace std::chrono_literals;
using Common::Error;
using Dori::Protection::kPlanBackupCommandId;

class PlanCommands : public ScriptedEngineTest {
 protected:
  // A null kind leaves "Specific" out, which is another case than an activity of a different kind.
  void PutChild(std::uint32_t number, const Common::Guid& process, const char16_t* kind) {
    const Tree details = kind != nullptr
                             ? Composite({{"CommandID", kPlanBackupCommandId}, {"Specific", kind}})
                             : Composite({{"CommandID", kPlanBackupCommandId}});
    Put(MakeActivity(number,
                     {{"Details", details}, {"Origin", Composite({{"ParentProcess", process}})}}));
  }
};

TEST_F(PlanCommands, RunAnswersWithTheFirstBusinessActivityOfItsOwnProcess) {
  onCommand_ = [this](const Duv::Message& command) {
    PutChild(1, Id(50), u"Business");
    // Activity 1 is a business activity, but of a foreign process. Of the command's own process, 2
    // is a system activity and 3 has no kind, so 4 is the answer; 5 shows that a later match does
    // not replace it.
    std::uint32_t number = 2;
    for (const char16_t* kind :
         {u"System", static_cast<const char16_t*>(nullptr), u"Business", u"Business"}) {
      PutChild(number++, command.origin->ParentProcess, kind);
    }
    return Error();
  };
  const auto run = [this](const std::string& members) {
    const std::string body = R"({"planId":")" + IdText(7) + "\"," + members + "}";
    EXPECT_EQ(Call(RunBackupPlan, components_, {.body = body}).json["activityID"], IdText(4));
    return commands_.back().argument;
  };
  EXPECT_TRUE(SameUnits(*run(R"("backupType":"differential","triggeredBy":"me")"),
                        *Composite({{"PlanID", Id(7)},
                                    {"TaskNumber", 12u},
                                    {"Inclusions", Array()},
                                    {"Exclusions", Array()},
                                    {"TriggeredBy", u"me"}})));
  // Case matters in the type: "Differential" gives task number 10, not the 12 of "differential".
  // An empty triggeredBy leaves the member out of the argument.
  EXPECT_TRUE(SameUnits(*run(R"("backupType":"Differential","triggeredBy":"")"),
                        *Composite({{"PlanID", Id(7)},
                                    {"TaskNumber", 10u},
                                    {"Inclusions", Array()},
                                    {"Exclusions", Array()}})));
}

TEST_F(PlanCommands, RunWithoutABusinessActivityGivesTheNullGuidInTheEnd) {
  EXPECT_TRUE(StartPlanAndWaitFirstBusinessChild(Id(7), services_, "", 0, 1ms).IsNull());
}

TEST_F(PlanCommands, RunWaitsForALateActivityAndThrowsAFailureToListen) {
  const ScriptedOffice::Step appear = [](Dml::SubscriptionReader& reader) {
    reader.Created(*MakeActivity(3, {{"Details", Composite({{"Specific", u"Business"}})}}));
  };
  const auto run = [this](ScriptedOffice&& office) {
    Host::ComponentTable components;
    components.Add<Dml::PostOffice>(Runtime::ComponentId::PostOffice, office);
    components.Add<Duv::MessageTranslator>(Runtime::ComponentId::MessageTranslator, *this);
    components.Add<Duv::Brain>(Runtime::ComponentId::Brain, *this);
    return StartPlanAndWaitFirstBusinessChild(Id(7), Runtime::ServiceHolder(&components), "", 0);
  };
  for (const Timing timing : kTimings) {
    EXPECT_EQ(run({timing, {appear}}), Id(3));
    EXPECT_TRUE(Host::ErrorOf([&] { run({timing, {}}); }).Contains(kFakeFailure));
  }
}

TEST_F(PlanCommands, EngineFailuresPassUnchanged) {
  const Input stop{.body = R"({"planId":"no GUID"})"};
  // Must be cleared before the second half, or the request would end here again and never reach
  // the command that fails.
  translation_ = Error(Common::ErrorCode(0x11));
  EXPECT_EQ(Call(StopBackupPlan, components_, stop).Codes(), "0x00000011");
  EXPECT_TRUE(commands_.empty());

  translation_ = {};
  onCommand_ = [](auto&) { return Error(Common::ErrorCode(0x22)); };
  EXPECT_EQ(Call(StopBackupPlan, components_, stop).Codes(), "0x00000022");
  ASSERT_EQ(commands_.size(), 1u);
  // A planId that is no GUID is not refused: the null GUID is sent in its place, bare and not
  // within a composite.
  EXPECT_TRUE(SameUnits(*commands_[0].argument, *Tree(Common::Guid())));
  EXPECT_FALSE(commands_[0].origin);
}

TEST_F(PlanCommands, DeploymentSucceedsOnlyIfItsActivityAndItsResultDo) {
  const Error failure(Common::ErrorCode(0x11));
  // A failure in either the completion or the result fails the deployment, under the code
  // 0x02900003. A nil result is no success either, unlike an empty Error.
  const struct {
    Error completion;
    Tree result;
    int status;
    std::string codes;
  } kCases[] = {
      {{}, Error(), 204, ""},
      {failure, Error(), 500, "0x02900003+0x00000011"},
      {{}, failure, 500, "0x02900003+0x00000011"},
      {{}, Nil(), 500, "0x02900003+0x00fa0018"},
  };
  for (const auto& [completion, result, status, codes] : kCases) {
    Put(MakeActivity(kCommandActivity,
                     {{"State", 5u}, {"CompletionResult", completion}, {"Result", result}}));
    const Answer answer = Call(PutDeployment, components_, {.body = R"({"state":"removing"})"});
    EXPECT_EQ(answer.status, status);
    // Where no codes are expected this holds for any answer, so the status alone decides that
    // case.
    EXPECT_TRUE(answer.Codes().starts_with(codes)) << answer.Codes();
  }
}

}  // namespace
}  // namespace ZqmRestApi
