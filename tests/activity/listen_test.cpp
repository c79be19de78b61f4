/*
 * Runs ActivityListenJob against a store or a script and compares the calls to its listener,
 * written down as strings, with the expected ones in their exact order. Listen starts the job,
 * waits until activity 98 has been reported, makes the changes and stores activity 99, whose
 * appearance cancels the job. RunScript lets the job run until a scripted read fails it. The
 * recorder's hook, afterEvent, is what lets a test react in the middle of listening.
 */
#include <future>
#include <string>
#include <thread>

#include <gmock/gmock.h>

#include "activity/activity_listen_job.h"
#include "por/errors.h"
#include "tests/activity/fixture.h"
#include "tests/support/capture.h"
#include "tests/support/wait.h"

namespace Runtime {
namespace {

using namespace Testing;
using testing::HasSubstr;
using Events = std::vector<std::string>;

// Writes each event down as "<name> <activity number>[ <the unit's dword>]".
struct Recorder : ActivityListener {
  void OnActivityAppeared(const Activity& a) override {
    // An Activity has one ID, which fills all three fields that Note compares.
    Note("appeared", {a.GetID(), a.GetID(), a.GetID()});
  }
  void OnActivityStarted(const ActivityRef& a) override { Note("started", a); }
  void OnActivityEnded(const ActivityRef& a) override { Note("ended", a); }
  void OnProgressChanged(const ActivityRef& a, const Unit& u) override { Note("progress", a, &u); }
  void OnBottleneckChanged(const ActivityRef& a, const Unit& u) override {
    Note("bottleneck", a, &u);
  }
  void OnResultChanged(const ActivityRef& a, const Unit& u) override { Note("result", a, &u); }
  // The unit is left out of the text here and for solutions, so these events show only that they
  // came and when.
  void OnCompletionError(const ActivityRef& a, const Unit&) override { Note("error", a); }
  void OnInteractionRequired(const ActivityRef& a, const Unit& u) override { Note("issue", a, &u); }
  void OnEscalationSolution(const ActivityRef& a, const Unit&) override { Note("solution", a); }
  void OnActivityDeleted(const ActivityRef& a) override { Note("deleted", a); }
  void OnListeningFailed(const Common::Error& error) override {
    // Stored before the hook runs, since a hook may throw and the test still has to find the
    // failure.
    failure = error;
    afterEvent("failed");
  }

  void Note(const std::string& name, const ActivityRef& ref, const Unit* unit = nullptr) {
    EXPECT_TRUE(ref.id == ref.second && ref.id == ref.third);
    std::string event = name + " " + std::to_string(ref.id.Data1);
    // A unit that holds no dword is written as 0, as the composite default of "Progress" is in
    // "progress 1 0".
    if (unit != nullptr) event += " " + std::to_string(Por::Util::GetValueOr(*unit, 0u));
    // The event is kept before the hook is called, so the event that makes the hook cancel the job
    // is in the list as well.
    events.push_back(event);
    afterEvent(event);
  }

  Events events;
  Common::Error failure;
  std::function<void(const std::string&)> afterEvent = [](const std::string&) {};
};

Dml::ViewSpec AllActivities() {
  return Dml::ViewSpec(Duv::Util::MakeActivityTypePattern().GetUnitPtr());
}

class Listening : public ActivityStoreTest {
 protected:
  // The events about what is stored and then about the changes. Two more activities mark the end of
  // the report and of the changes; the listener cancels the job when it sees the second.
  Events Listen(
      std::uint32_t mask, const std::function<void()>& changes = [] {}) {
    // Both have nothing but an ID, so they add no events besides their appearance, whatever the
    // mask.
    const Tree first = MakeActivity(98), last = MakeActivity(99);
    Recorder recorder;
    ActivityListenJob job(AllActivities(), &recorder, &Office(), &factory, mask);
    std::promise<void> reported;
    // The hook refers to the job, so it is set after the job is made, and before Start, from which
    // point events can arrive.
    recorder.afterEvent = [&](const std::string& event) {
      if (event == "appeared 98") reported.set_value();
      if (event == "appeared 99") job.Cancel();
    };

    Put(first);
    ResultRecorder result;
    job.Start(result);
    // The changes must not begin before the report is through, or they would merge into first
    // sight. The deadline turns a lost report into a failure instead of a hang.
    if (reported.get_future().wait_for(Testing::kEventDeadline) != std::future_status::ready) {
      throw Testing::DeadlinePassed("the report of activity 98");
    }
    changes();
    Put(last);
    // Waiting for the result comes before reading the events, because with the service thread the
    // job may still be adding to them.
    EXPECT_TRUE(result.Wait().Contains(Async::kCancelled));
    EXPECT_SUCCESS(recorder.failure);
    // Erased once the job is over, so their deletion is not heard, and a later Listen on the same
    // store can put them again.
    Erase(first);
    Erase(last);

    // This matches by the first digit, so a test that needs its "appeared" events must not number
    // an activity 9 or 90 to 99.
    std::erase_if(recorder.events,
                  [](const auto& event) { return event.starts_with("appeared 9"); });
    return recorder.events;
  }

  Common::Error RunScript(Recorder& recorder, std::vector<ScriptedOffice::Step> script) {
    // Declared before the job, so the office is destroyed after it.
    ScriptedOffice office(GetParam(), std::move(script));
    ActivityListenJob job(AllActivities(), &recorder, &office, &factory, kAllActivityEvents);
    ResultRecorder result;
    job.Start(result);
    return result.Wait();
  }
};

TEST_P(Listening, FirstSightGivesTheEventsOfTheMaskInOrder) {
  // The last element of an array counts: {7, 8} gives "issue 1 8". State 2 gives no event at first
  // sight.
  Put(MakeActivity(1, {{"Progress", 10u},
                       {"EscalationSolution", Array({1u})},
                       {"Result", 20u},
                       {"CompletionResult", Common::Error(kFakeFailure)},
                       {"State", 2u},
                       {"EscalatedIssue", Array({7u, 8u})},
                       {"Bottleneck", 30u}}));
  // An appearance is told even with an empty mask. The result events also take in the completion
  // error and the bottleneck.
  const std::pair<std::uint32_t, Events> cases[] = {
      {0, {"appeared 1"}},
      {kProgressEvents, {"appeared 1", "progress 1 10"}},
      {kEscalationEvents, {"appeared 1", "solution 1"}},
      {kResultEvents, {"appeared 1", "result 1 20", "error 1", "bottleneck 1 30"}},
      {kAllActivityEvents,
       {"appeared 1", "progress 1 10", "solution 1", "result 1 20", "error 1", "issue 1 8",
        "bottleneck 1 30"}},
  };
  for (const auto& [mask, events] : cases) EXPECT_EQ(Listen(mask), events) << mask;
}

TEST_P(Listening, FollowsAWholeRecordFromCreationToItsEnd) {
  const Events events = Listen(kAllActivityEvents, [&] {
    // The clone carries the defaults of the record. Its progress, result and bottleneck are told
    // at first sight, and since none of them is a dword, each is written as 0.
    Tree record = Duv::History::Plain::Activity(factory).CloneUnit();
    Por::Util::AddProperty(*record, "ID", Tree(Id(1)).With("PrimaryKey").Copy(), factory);
    Put(record);
    Update(1, {{"State", 1u}, {"Progress", 10u}});
    // A change of the name gives no event.
    Update(1, {{"Name", u"Daily"}});
    Update(1, {{"State", 2u}, {"EscalatedIssue", Array({7u})}});
    // Going back from state 2 to 1 does not count as a second start, so only the solution is told.
    Update(1, {{"State", 1u}, {"EscalationSolution", Array({1u})}});
    Update(1,
           {{"State", 5u}, {"CompletionResult", Common::Error(kFakeFailure)}, {"Bottleneck", 3u}});
    // The end was told with the update before, so neither this progress nor the deletion below
    // gives an event.
    Update(1, {{"Progress", 11u}});
    Erase(record);
  });
  EXPECT_EQ(events, (Events{"appeared 1", "progress 1 0", "result 1 0", "bottleneck 1 0",
                            "progress 1 10", "started 1", "issue 1 7", "solution 1", "error 1",
                            "ended 1", "bottleneck 1 3"}));
}

TEST_P(Listening, EmptyAndUnsetValuesGiveNoEvents) {
  // An ID marked "Nil" hides the whole activity: neither its state nor the later change to state 5
  // is told.
  Put(Composite({{"ID", Tree(Id(1)).With("Nil").With("PrimaryKey")}, {"State", 1u}})
          .With("Is", u"Duv::History::Plain::Activity"));
  Put(MakeActivity(2, {{"State", 2u},
                       {"EscalatedIssue", Array({1u}).With("Nil")},
                       {"EscalationSolution", Array()}}));
  Put(MakeActivity(3, {{"State", 2u}, {"EscalatedIssue", Array()}, {"EscalationSolution", 1u}}));
  // An issue that is no array and a completion result without a failure are passed over, and
  // neither is logged as an error.
  Put(MakeActivity(4,
                   {{"State", 2u}, {"EscalatedIssue", 1u}, {"CompletionResult", Common::Error()}}));
  const LogCapture log(Common::kLogError);
  const Events events = Listen(kAllActivityEvents, [&] { Update(1, {{"State", 5u}}); });
  EXPECT_EQ(events, (Events{"appeared 2", "appeared 3", "appeared 4"}));
  EXPECT_THAT(log.Text(), testing::Not(HasSubstr("ActivityEventTranslator")));
}

TEST_P(Listening, ActivityThatIsNotSeenToEndIsFollowedUntilItsDeletion) {
  // The activity is already in state 5 when first seen, so no "ended" is told and it stays
  // followed. Compare the whole record above, where the deletion after "ended 1" is silent.
  const Tree activity = MakeActivity(1, {{"State", 5u}, {"Progress", 1u}});
  Put(activity);
  const Events events = Listen(kProgressEvents, [&] {
    Update(1, {{"Progress", 2u}});
    Erase(activity);
    // After its deletion the same ID counts as new, so it appears again with the progress of the
    // original unit, 1.
    Put(activity);
  });
  EXPECT_EQ(events, (Events{"appeared 1", "progress 1 1", "progress 1 2", "deleted 1", "appeared 1",
                            "progress 1 1"}));
}

TEST_P(Listening, PropertyThatCannotBeInterpretedIsTracedAndSkipped) {
  // The text in "State" is no number. It is traced, and the bottleneck of the same unit is still
  // told.
  Put(MakeActivity(1, {{"State", u"running"}, {"Bottleneck", 1u}}));
  const LogCapture log(Common::kLogError);
  const Events events = Listen(kAllActivityEvents, [&] {
    // "Progress" is not in the record before this update and gives a trace instead of an event.
    // The next update, from 1 to 2, gives "progress 1 2".
    Update(1, {{"Progress", 1u}, {"Bottleneck", 2u}});
    Update(1, {{"Progress", 2u}});
  });
  EXPECT_EQ(events, (Events{"appeared 1", "bottleneck 1 1", "bottleneck 1 2", "progress 1 2"}));
  for (const char* text :
       {"[ActivityEventTranslator] Failed to interpret property 'State'", "InterpertProperty",
        "Failed to interpret property 'Progress'", "InterpretProperty"}) {
    EXPECT_THAT(log.Text(), HasSubstr(text));
  }
}

TEST_P(Listening, FailureReachesTheListenerAndThenTheHandler) {
  const auto throwing = [](Common::ErrorCode code) {
    return [code](auto&) { throw Common::Error(code); };
  };
  // The handler gets the code in each case, while "told" says whether OnListeningFailed gets it
  // too. Aborting and interrupting go to the handler alone.
  const struct {
    ScriptedOffice::Step step;
    Common::ErrorCode code;
    bool told;
  } cases[] = {
      {[](auto& reader) { reader.Deleted(*Tree(u"no GUID")); }, Por::kTypeMismatch, true},
      {[](auto& reader) {
         // Activity 1 is created first, so the failure comes from merging the empty change and not
         // from an unknown ID.
         reader.Created(*MakeActivity(1));
         reader.Changed(*Tree(Id(1)), *Composite());
       },
       Por::kCannotMerge, true},
      {throwing(kFakeFailure), kFakeFailure, true},
      {throwing(Async::kAborted), Async::kAborted, false},
      {throwing(Async::kInterrupted), Async::kInterrupted, false},
  };
  for (const auto& [step, code, told] : cases) {
    Recorder recorder;
    recorder.afterEvent = [](const std::string& event) {
      // The listener itself throws here, and the handler must still receive the first failure.
      if (event == "failed") throw Common::Error(Async::kNoHandler);
    };
    EXPECT_TRUE(RunScript(recorder, {step}).Contains(code)) << code;
    EXPECT_EQ(recorder.failure.Contains(code), told) << code;
  }
}

TEST_P(Listening, EveryActivityOfConcurrentWritersStartsAndEndsOnce) {
  constexpr std::uint32_t kWriters = 4, kEach = 10;
  const Events events = Listen(kResultEvents, [&] {
    // The threads are joined when this vector is destroyed, before the function returns, so
    // activity 99 is stored after all their writes.
    std::vector<std::jthread> writers;
    for (std::uint32_t writer = 0; writer < kWriters; ++writer) {
      writers.emplace_back([this, writer] {
        // Each writer has ten numbers of its own, 10 to 19 for the first and 40 to 49 for the
        // last. One thread thus writes all states of an activity, in the order 0, 1, 5.
        for (std::uint32_t n = writer * kEach + 10; n < writer * kEach + 10 + kEach; ++n) {
          for (const std::uint32_t state : {0u, 1u, 5u}) Put(MakeActivity(n, {{"State", state}}));
        }
      });
    }
  });
  for (std::uint32_t n = 10; n < 10 + kWriters * kEach; ++n) {
    const std::string number = " " + std::to_string(n);
    Events own = events;
    std::erase_if(own, [&](const auto& event) { return !event.ends_with(number); });
    EXPECT_EQ(own, (Events{"appeared" + number, "started" + number, "ended" + number}));
  }
}

INSTANTIATE_TEST_SUITE_P(, Listening, testing::ValuesIn(kTimings));

}  // namespace
}  // namespace Runtime
