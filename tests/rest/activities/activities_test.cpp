/*
 * The tests put activities and plans into a scripted store, call the REST handlers and compare the
 * JSON, the error codes or the signals sent out. Activities are numbered, and the number is the
 * first field of their id, so lists can be compared as plain numbers. The later tests are about
 * cancelling: a request signals each matching activity at once and hands its filter to a
 * CancelRetry, which repeats it on another thread until stopped. Those tests use semaphores to
 * wait for that thread.
 */
#include "rest/activities/activities.h"

#include <semaphore>

#include "por/handle/value_getter.h"
#include "rest/activities/cancel.h"
#include "tests/rest/engine_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/wait.h"

namespace ZqmRestApi {
namespace {

using namespace Testing;
using namespace std::chrono_literals;
using Common::Error;
using Common::Guid;
using Dori::Protection::kBackupCommandId;
using Por::SQWord;

class Activities : public ScriptedEngineTest {
 protected:
  Json::Value Read(std::uint32_t number) {
    return Call(GetActivityById, components_, {.id = IdText(number)}).json["data"][0];
  }

  // The defaults make an activity that the lists and the cancellation take into account; a test
  // names only what should set its activity apart.
  void PutIn(std::uint32_t state, std::uint32_t number, SQWord finishTime = 0,
             const char16_t* kind = u"Business", const Guid& command = Id(1)) {
    Put(MakeActivity(number, {{"State", state},
                              {"Details", Composite({{"Specific", kind}, {"CommandID", command}})},
                              {"Period", Composite({{"FinishTime", finishTime}})}}));
  }

  static std::vector<std::uint32_t> Numbers(const Json::Value& list) {
    std::vector<std::uint32_t> numbers;
    for (const Json::Value& item : list)
      numbers.push_back(Common::ToGuid(item["id"].asString()).Data1);
    return numbers;
  }
};

TEST_F(Activities, EveryMemberAndEveryDefault) {
  Put(MakeActivity(1));
  // Times that are not set appear as the number 0, not as a date text, while state, status and the
  // plan fields are left out altogether.
  EXPECT_EQ(Read(1), ParseJson(R"({"id":"00000001-0000-0000-0000-000000000000","title":"",
      "updateTime":0,"startTime":0,"finishTime":0,"hasChildren":false,"isRootActivity":false,
      "progress":0,"progressTotal":0,"escalatedIssue":null,"bytesProcessed":null,"source":""})"));

  // Fills every source field. Times are seconds since 1970, so 3 ends in "00:00:03.000Z". The
  // progress numbers lie above the signed 32-bit range and would turn negative if read as signed.
  // The code that marks a cancellation sits in the reason inside the error, not in the error
  // itself.
  Put(MakeActivity(
      2, {{"Name", u"n"},
          {"State", 4u},
          {"Status", 2u},
          {"Progress",
           Composite({{"Timestamp", SQWord{3}}, {"Current", 0x80000000u}, {"Total", ~0u}})},
          {"Period", Composite({{"StartTime", SQWord{1}}, {"FinishTime", SQWord{2}}})},
          {"Details", Composite({{"HasChildren", true}, {"IsProcessRoot", true}})},
          {"Environment", Composite({{"ProtectionPlanName", u"p"},
                                     {"CentralizedProtectionPlan", u"c"},
                                     {"RecoveryPlanID", u"r"},
                                     {"ProtectionPlanID", Id(3)},
                                     {"InstanceName", u"m"},
                                     {"InstanceID", u"i"},
                                     {"ProcessRoot", u"o"}})},
          {"CompletionResult", Error(kFakeFailure).WithReason(Error(Common::ErrorCode(0x135004C)))},
          {"Result", Composite({{"PlanID", u"x"}})}}));
  EXPECT_EQ(Read(2), ParseJson(R"({"id":"00000002-0000-0000-0000-000000000000","title":"n",
      "state":"waiting_for_children","status":"warning","updateTime":"1970-01-01T00:00:03.000Z",
      "startTime":"1970-01-01T00:00:01.000Z","finishTime":"1970-01-01T00:00:02.000Z",
      "hasChildren":true,"isRootActivity":true,"progress":2147483648,"progressTotal":4294967295,
      "backupPlanName":"p","centralizedPlanId":"c","recoveryPlanId":"r","resourceName":"m",
      "backupPlanId":"00000003-0000-0000-0000-000000000000","instanceId":"i","parentActivityId":"o",
      "isCanceled":true,"result":{"planID":"x"},"escalatedIssue":null,"bytesProcessed":null,
      "source":""})"));

  // Progress must be a 32-bit number. A 64-bit 1 would fit but is of the wrong kind, so the read
  // fails.
  Put(MakeActivity(3, {{"Progress", Composite({{"Current", SQWord{1}}})}}));
  EXPECT_TRUE(
      Call(GetActivityById, components_, {.id = IdText(3)}).Codes().starts_with("0x00fa0018"));
}

TEST_F(Activities, SourceComesFromThePlan) {
  Put(MakeActivity(1, {{"Environment", Composite({{"ProtectionPlanID", Id(2)}})}}));
  // The item type is looked at first, so "zqm::root" gives machines although the backup type
  // speaks of files. It has to match in full: "zqm::root::not" does not, and the backup type
  // decides.
  for (const auto& [itemType, backupType, source] : {
           std::tuple{u"zqm::root", u"gct::files", "machines"},
           {u"zqm::vm::any", u"", "machines"},
           {u"zqm::root::not", u"gct::centralized_files", "files"},
           {u"", u"qyr::db::items", "mssql"},
           {u"", u"qel::db::infostore_items", "exchange"},
           {u"", u"gct::system_state", "systemState"},
           {u"", u"other", "unknown"},
       }) {
    // The inclusion with the item type stands second, after an empty one that must be passed over
    // without an error.
    const Tree inclusion = Composite({{"Key", Composite({{"ItemType", itemType}})}});
    Put(Composite({{"ID", Id(2)},
                   {"Target", Composite({{"Inclusions", Array({Composite(), inclusion})}})},
                   {"Options",
                    Composite({{"SpecificParameters", Composite({{"BackupType", backupType}})}})}})
            .With("Is", u"Dori::Dto::ProtectionPlan"));
    EXPECT_EQ(Read(1)["source"], source);
  }
  // A plan without target and options gives "unknown", whereas an activity without any plan has an
  // empty source.
  Put(Composite({{"ID", Id(2)}}).With("Is", u"Dori::Dto::ProtectionPlan"));
  EXPECT_EQ(Read(1)["source"], "unknown");
}

TEST_F(Activities, APlanTextOfAnotherKindFailsTheReadWithTheBareMismatch) {
  Put(MakeActivity(1, {{"Environment", Composite({{"ProtectionPlanID", Id(2)}})}}));
  const Tree inclusion = Composite({{"Key", Composite({{"ItemType", 5u}})}});
  const Tree options = Composite({{"SpecificParameters", Composite({{"BackupType", 5u}})}});
  for (const auto& [name, value] :
       {std::pair{"Target", Composite({{"Inclusions", Array({inclusion})}})},
        {"Options", options}}) {
    Put(Composite({{"ID", Id(2)}, {name, value}}).With("Is", u"Dori::Dto::ProtectionPlan"));
    // Compares all the codes, not just how they begin: the mismatch must arrive alone, with no
    // outer error around it.
    EXPECT_EQ(Call(GetActivityById, components_, {.id = IdText(1)}).Codes(), "0x00fa000a") << name;
  }
}

TEST_F(Activities, ListsHoldBusinessActivitiesOfTheirStates) {
  EXPECT_EQ(Call(GetLastFinishedActivity, components_).json, ParseJson(R"({"total":0,"data":[]})"));
  // Stores one activity for each state, its number equal to the state, so the expected lists below
  // also tell which states count.
  for (std::uint32_t state = 0; state <= 6; ++state) PutIn(state, state, 20);
  PutIn(5, 7, 10);
  PutIn(5, 8, 30, u"System");
  PutIn(1, 9, 0, u"Infrastructural");
  EXPECT_EQ(Numbers(Call(GetCurrentActivities, components_).json["data"]), (std::vector{1u, 2u}));
  // Number 5 finished at 20 and beats number 7, which finished at 10. Number 8 finished last, at
  // 30, but is no business activity.
  EXPECT_EQ(Numbers(Call(GetLastFinishedActivity, components_).json["data"]), std::vector{5u});
}

TEST_F(Activities, CancellationSignalsEachUnfinishedOneAndReportsRefusals) {
  PutIn(0, 1);
  PutIn(3, 2, 0, u"Business", kBackupCommandId);
  PutIn(5, 3);
  PutIn(1, 4, 0, u"System");
  // Refuses the signal for activity 1 only. The refusal must show up in that activity's entry and
  // must not keep activity 2 from being signalled.
  onSignal_ = [](const Duv::ActivitySignal& signal) {
    EXPECT_EQ(signal.code, 1u);
    EXPECT_EQ(Por::Util::GetValue<Error>(*signal.reason).GetCode(), 0x1350046u);
    return signal.activityId == Id(1) ? Error(kFakeFailure) : Error();
  };
  // With an hour's delay no retry runs during the test, so the signals come from the direct calls
  // alone.
  CancelRetry retry(CancelActivities, 1h);
  // An empty command id selects all commands. Activity 3 has finished and 4 is a system activity,
  // so neither is listed.
  const Json::Value all = CancelActivities(services_, {}, retry);
  EXPECT_EQ(Numbers(all), (std::vector{1u, 2u}));
  EXPECT_TRUE(all[0]["error"].isObject());
  EXPECT_TRUE(all[1]["error"].isNull());
  EXPECT_EQ(Numbers(CancelActivities(services_, kBackupCommandId, retry)), std::vector{2u});
}

TEST_F(Activities, RetryKeepsItsFilterAndRepeatsUntilStopped) {
  PutIn(1, 1);
  PutIn(1, 2, 0, u"Business", kBackupCommandId);
  // Declared before the retry and thus destroyed after it, since the retry thread may still
  // release it.
  std::counting_semaphore<> signals(0);
  onSignal_ = [&signals](const Duv::ActivitySignal& signal) {
    EXPECT_EQ(signal.activityId, Id(2));
    signals.release();
    return Error();
  };
  CancelRetry retry(CancelActivities, 0ms);
  for (int round = 0; round < 20; ++round) {
    // Requests race with retries that schedule themselves.
    for (int i = 0; i < 5; ++i) CancelActivities(services_, kBackupCommandId, retry);
    // Five requests account for five signals, so the remaining three can come only from retries.
    // The activities never change their state, so there is always something to repeat.
    for (int i = 0; i < 8; ++i) {
      ASSERT_TRUE(signals.try_acquire_for(Testing::kEventDeadline)) << "signal " << i;
    }
    // Once stopped, no retry may signal any more. The loop below then takes what is left over, so
    // the next round counts from zero. That round also needs the stopped object to start again.
    retry.Stop();
    while (signals.try_acquire()) {
    }
  }
}

TEST_F(Activities, RetryIsWidenedButNeverNarrowed) {
  for (const auto& [first, second, expected] :
       {std::tuple{Id(1), Id(1), Id(1)}, {Id(1), Guid(), Guid()}, {Guid(), Id(1), Guid()}}) {
    std::counting_semaphore<> seen(0);
    // The delay gives both calls to Schedule time to arrive before the first run. Runs with
    // another filter are ignored, and the test waits for one with the expected filter.
    CancelRetry retry(
        [&seen, wanted = expected](auto&, const Guid& filter, auto&) {
          if (filter == wanted) seen.release();
        },
        50ms);
    // An empty filter stands for all commands. It replaces a narrower one, and a later narrow one
    // does not replace it.
    retry.Schedule(services_, first);
    retry.Schedule(services_, second);
    EXPECT_TRUE(seen.try_acquire_for(1min));
  }
}

TEST_F(Activities, FailedRetryIsLogged) {
  const LogCapture log(Common::kLogError);
  std::binary_semaphore ran(0);
  CancelRetry retry(
      [&ran](auto&, auto&, auto&) {
        // The signal comes before the throw, so at that point the log may still be empty. The test
        // relies on Stop to wait for the retry to end before it reads the text.
        ran.release();
        throw Error(kFakeFailure, "no store");
      },
      0ms);
  retry.Schedule(services_, {});
  ASSERT_TRUE(ran.try_acquire_for(Testing::kEventDeadline)) << "the retry";
  retry.Stop();
  EXPECT_NE(log.Text().find("no store"), std::string::npos);
}

}  // namespace
}  // namespace ZqmRestApi
