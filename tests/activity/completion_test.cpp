#include <future>

#include "activity/errors.h"
#include "por/errors.h"
#include "tests/activity/fixture.h"
#include "tests/support/wait.h"

namespace Duv::Util {
namespace {

using namespace Testing;
using Common::Error;
using Por::Construction::UnitPtr;

constexpr Common::LineTag kSite = Common::LineTag::Here();
constexpr Common::ErrorCode kUntouched{0x7E570002};

// Tells when the one subscription that is made through it has begun.
class WatchedOffice final : public Dml::PostOffice, private Async::ActionHandler {
 public:
  explicit WatchedOffice(PostOffice& office) : office_(office) {}

  void AwaitSubscription() {
    if (subscribed_.get_future().wait_for(Testing::kEventDeadline) != std::future_status::ready) {
      throw Testing::DeadlinePassed("the subscription of the wait");
    }
  }

  std::shared_ptr<Async::Job> Subscribe(const Core::EntryPoint& site, const Dml::ViewSpec& view,
                                        const std::shared_ptr<Dml::ReportReader>& reader,
                                        std::unique_ptr<Dml::Subscription>& slot,
                                        ActionHandler& handler) override {
    EXPECT_EQ(site.tag, kSite.tag);
    handler_ = &handler;
    return office_.Subscribe(site, view, reader, slot, *this);
  }

  std::shared_ptr<Async::Job> Report(const Core::EntryPoint&, const Dml::ViewSpec&,
                                     const std::shared_ptr<Dml::ReportReader>&,
                                     ActionHandler&) override {
    throw Error(kFakeFailure, "A wait subscribes; it does not poll.");
  }

 private:
  void Completed(const Error& result) override {
    subscribed_.set_value();
    handler_->Completed(result);
  }

  PostOffice& office_;
  ActionHandler* handler_ = nullptr;
  std::promise<void> subscribed_;
};

class Completion : public ActivityStoreTest {
 protected:
  // Waits for activity 1 on another thread, and makes the changes once that has subscribed.
  Error Await(const std::function<void()>& changes = [] {}) {
    WatchedOffice office(Office());
    auto wait = std::async(std::launch::async, [&] {
      return GetActivityCompletionResult(kSite, Id(1), outcome_, office, factory);
    });
    office.AwaitSubscription();
    changes();
    return wait.get();
  }

  Error Follow(Dml::PostOffice& office) {
    ResultRecorder result;
    const auto job = StartActivityCompletionJob(kSite, MakeActivityPattern(Id(1)), held_, office,
                                                factory, result);
    return result.Wait();
  }

  Error outcome_{kUntouched};
  UnitPtr held_;
};

TEST_P(Completion, ActivityThatHasCompletedGivesItsOwnOutcome) {
  for (const Error& outcome : {Error(kFakeFailure), Error()}) {
    Put(MakeActivity(1, {{"State", 5u}, {"CompletionResult", outcome}}));
    EXPECT_SUCCESS(Await());
    EXPECT_TRUE(HasCode(outcome_, outcome.GetCode()));
  }
}

TEST_P(Completion, WaitsForTheCreationAndThroughEveryOtherState) {
  EXPECT_SUCCESS(Await([&] {
    Put(MakeActivity(2, {{"State", 5u}}));
    Put(MakeActivity(1));
    for (const std::uint32_t state : {0u, 1u, 2u, 3u, 4u, 6u}) Update(1, {{"State", state}});
    Update(1, {{"CompletionResult", Error(kFakeFailure)}});
    Update(1, {{"State", 5u}});
    Erase(MakeActivity(1));
  }));
  EXPECT_TRUE(HasCode(outcome_, kFakeFailure));
}

TEST_P(Completion, DeletionEndsTheWait) {
  Put(MakeActivity(1, {{"State", 1u}}));
  EXPECT_TRUE(Await([&] { Erase(MakeActivity(1)); }).Contains(kActivityNotFound));
  EXPECT_TRUE(HasCode(outcome_, kUntouched));
}

TEST_P(Completion, MissingOrMistypedOutcomeFails) {
  Put(MakeActivity(1, {{"State", 5u}}));
  EXPECT_EQ(CodesOf(Await()), Codes{0x135001F});
  Update(1, {{"CompletionResult", Nil()}});
  const Error error = Await();
  EXPECT_TRUE(HasCode(error, 0x135001F));
  EXPECT_TRUE(HasCode(error.GetCause(), Por::kTypeMismatch));
  EXPECT_EQ(error.GetNumber("TraceLevel"), 1);
  EXPECT_TRUE(HasCode(outcome_, kUntouched));
}

TEST_P(Completion, CancellingEndsTheWaitWheneverItComes) {
  Put(MakeActivity(1, {{"State", 1u}}));
  for (std::uint32_t round = 0; round < 40; ++round) {
    ResultRecorder result;
    const auto job =
        StartActivityCompletionResultJob(kSite, Id(1), outcome_, Office(), factory, result);
    if (round % 2 != 0) Update(1, {{"Progress", round}});
    job->Cancel();
    EXPECT_TRUE(result.Wait().Contains(Async::kCancelled));
  }
}

TEST_P(Completion, FirstOfCompletionAndFailureDecides) {
  using Step = ScriptedOffice::Step;
  const auto state = [](const Tree& value) { return MakeActivity(1, {{"State", value}}); };
  const auto created = [&](const Tree& value) -> Step {
    return [object = state(value)](auto& reader) { reader.Created(*object); };
  };
  const Step deleted = [](auto& reader) { reader.Deleted(*Tree(Id(1))); };
  const Step badChange = [&](auto& reader) { reader.Changed(*Tree(Id(1)), *state(5u)); };

  // All the news of a case comes in one read. kFakeFailure shows that the job has read again.
  const struct {
    std::vector<Step> news;
    std::uint32_t code;
    Tree lastState;
  } cases[] = {
      {{created(1u), deleted}, 0x135001B, 1u},
      {{created(1u), deleted, created(2u)}, kFakeFailure, 2u},
      {{created(5u), deleted}, 0, 5u},
      {{created(5u), created(1u)}, 0, 1u},
      {{badChange, created(1u)}, kFakeFailure, 1u},
      {{created(1u), badChange}, Por::kCannotMerge, 1u},
      {{created(5u), badChange}, 0, 5u},
      {{created(u"done"), badChange, created(5u)}, Por::kTypeMismatch, 5u},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(&test - cases);
    held_.reset();
    ScriptedOffice office(GetParam(), {[&](auto& reader) {
                            for (const Step& step : test.news) step(reader);
                          }});
    const Error result = Follow(office);
    const bool readAgain = test.code == kFakeFailure;
    EXPECT_TRUE(HasCode(readAgain ? result.GetCause() : result, test.code));
    EXPECT_EQ(office.CountReads(), readAgain ? 2u : 1u);
    EXPECT_TRUE(SameUnits(*held_, *state(test.lastState)));
  }
}

TEST_P(Completion, ResultIsCopiedAsItIsNow) {
  EXPECT_TRUE(HasCode(ReadActivityResult(Id(1), held_, Office(), factory), 0x135001B));
  Put(MakeActivity(1, {{"State", 1u}}));
  Put(MakeActivity(2, {{"Result", 2u}}));
  EXPECT_TRUE(HasCode(ReadActivityResult(Id(1), held_, Office(), factory), 0x135001C));
  EXPECT_EQ(held_, nullptr);

  const Tree unset = Nil().With("Nil");
  Update(1, {{"Result", unset}});
  ASSERT_SUCCESS(ReadActivityResult(Id(1), held_, Office(), factory));
  ScriptedOffice failing(GetParam(), {});
  EXPECT_TRUE(ReadActivityResult(Id(1), held_, failing, factory).Contains(kFakeFailure));
  EXPECT_TRUE(SameUnits(*held_, *unset));
}

INSTANTIATE_TEST_SUITE_P(, Completion, testing::ValuesIn(kTimings));

TEST(CompletionInPlace, ReadsDoNotGrowTheStack) {
  std::vector<ScriptedOffice::Step> script(100'000, [](auto&) {});
  script.push_back([](auto& reader) {
    reader.Created(*MakeActivity(1, {{"State", 5u}, {"CompletionResult", Error()}}));
  });
  ScriptedOffice office(Timing::InPlace, std::move(script));
  Error outcome;
  EXPECT_SUCCESS(GetActivityCompletionResult(kSite, Id(1), outcome, office, factory));
}

}  // namespace
}  // namespace Duv::Util
