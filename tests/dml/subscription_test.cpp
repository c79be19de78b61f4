/*
 * Checks a subscription that is read while its store changes. SetUp subscribes to the Disk objects
 * while one exists; each test then starts a cyclic read, adds objects and waits on the reader's
 * semaphore or on the recorded result.
 */
#include <semaphore>

#include "dml/actions/actions.h"
#include "fixture.h"
#include "tests/support/wait.h"

namespace Dml {
namespace {

// Only creations, by their numbers.
struct NewsReader : NullSubscriptionReader {
  void Created(const Por::View::Unit& object) override {
    // Throws before the number is stored or the semaphore released, so the list ends with the
    // object before the poisoned one.
    if (NumberOf(object) == poison) throw Common::Error(kFakeFailure);
    numbers.push_back(NumberOf(object));
    arrived.release();
  }

  std::optional<unsigned int> poison;
  Numbers numbers;
  std::counting_semaphore<> arrived{0};
};

class News : public StoreTest {
 protected:
  void SetUp() override {
    Add(u"Disk", 1);
    NumberReader present;
    Actions::Subscribe subscribe(kSite, All(u"Disk"), present, subscription_, Office());
    ASSERT_SUCCESS(Async::PerformAndWait(subscribe));
    ASSERT_NE(subscription_, nullptr);
    ASSERT_EQ(present.numbers, (Numbers{0}));
  }

  std::unique_ptr<Subscription> subscription_;
  NewsReader reader_;
  ResultRecorder result_;
};
INSTANTIATE_TEST_SUITE_P(, News, testing::ValuesIn(kTimings), TimingName);

TEST_P(News, AreReadCyclicallyUntilCancelled) {
  const auto job = Actions::ReadNewsCyclic(*subscription_, reader_).Execute(result_);
  for (int round = 0; round < 3; ++round) {
    // Lies outside the subscription, so three rounds give three numbers and not six.
    Add(u"Plan", 1);
    Add(u"Disk", 1);
    ASSERT_TRUE(reader_.arrived.try_acquire_for(Testing::kEventDeadline))
        << "news of round " << round;
  }
  EXPECT_FALSE(result_.IsCompleted());

  job->Cancel();

  EXPECT_TRUE(result_.Wait().Contains(Async::kCancelled));
  EXPECT_EQ(reader_.numbers.size(), 3u);
}

TEST_P(News, ReaderThatThrowsEndsTheCycle) {
  reader_.poison = 2;
  const auto job = Actions::ReadNewsCyclic(*subscription_, reader_).Execute(result_);

  // Each Add numbers its objects from 0, so this one makes 0 to 3: 0 and 1 are recorded, 2 throws,
  // and 3 is not read any more.
  Add(u"Disk", 4);

  EXPECT_TRUE(result_.Wait().Contains(kFakeFailure));
  EXPECT_EQ(reader_.numbers, (Numbers{0, 1}));
}

}  // namespace
}  // namespace Dml
