/*
 * Checks the delete job that removes matching objects batch by batch. The fixture passes itself to
 * the job as the registry, so each delete operation goes through it: it notes the batch limit,
 * then forwards to the store or runs a substitute for the second batch. Tests set the options
 * first, start the job, wait for the result, and only then look at the limits and at what is left
 * in the store.
 */
#include "dml/actions/composite_delete.h"
#include "dml/errors.h"
#include "fixture.h"

namespace Dml {
namespace {

struct Progress : ProgressCallback {
  void ReportProgress(unsigned int done) override { steps.push_back(done); }
  Numbers steps;
};

// Stands before the store's registry, and notes the limit of each operation.
class Delete : public StoreTest, private ObjectRegistry {
 protected:
  std::shared_ptr<Async::Job> Start() {
    return CreateCompositeDelete(options_, Office(), this, &factory, result_);
  }

  std::shared_ptr<Async::Job> Register(const Por::View::Unit& operation,
                                       Async::ActionHandler& handler) override {
    limits_.push_back(
        Por::ConstDataAccessor(&operation)["Options"]["LimitOptions"].Get<Por::DWord>());
    // The limit is noted first, so a size of 2 means that this call is the second batch. The
    // pointer is not owned; the action must outlive the job.
    if (secondBatch_ != nullptr && limits_.size() == 2) return secondBatch_->Execute(handler);
    return Registry()->Register(operation, handler);
  }

  CompositeDeleteOptions options_{kSite, All(u"Disk").pattern};
  Async::Action* secondBatch_ = nullptr;  // Runs in its place.
  Numbers limits_;
  ResultRecorder result_;
};
INSTANTIATE_TEST_SUITE_P(, Delete, testing::ValuesIn(kTimings), TimingName);

TEST_P(Delete, RemovesMoreThanOneBatchAndNothingElse) {
  Add(u"Plan", 3);
  Add(u"Disk", 205);
  Add(u"Tape", 3);

  Sync().DeleteByPattern(kSite, *All(u"Disk").pattern);
  // Both conditions must hold, so of the three tapes only number 1 goes.
  Sync().DeleteByPattern(kSite, *Composite({{"N", 1u}}).With("Is", u"Tape"));

  EXPECT_EQ(Stored(u"Disk"), Numbers());
  EXPECT_EQ(Stored(u"Plan"), (Numbers{0, 1, 2}));
  EXPECT_EQ(Stored(u"Tape"), (Numbers{0, 2}));
}

TEST_P(Delete, SendsNothingWhenNothingMatches) {
  const auto job = Start();
  EXPECT_SUCCESS(result_.Wait());
  EXPECT_TRUE(limits_.empty());
}

TEST_P(Delete, TakesTheOldestUpToTheLimitAndReportsProgress) {
  Add(u"Disk", 9);
  const auto progress = std::make_shared<Progress>();
  options_ = {.entryPoint = kSite,
              .pattern = options_.pattern,
              .limit = 7,
              .timeStampOrder = true,
              .batchSize = 3,
              .progress = progress};

  const auto job = Start();
  // Drops the fixture's pattern and progress while the job may still be running on another thread;
  // the job has to live on its own copy of the options.
  options_ = {kSite, nullptr};

  EXPECT_SUCCESS(result_.Wait());
  // A limit of 7 in batches of 3 leaves 1 for the last batch. Progress is reported as a running
  // total, not per batch.
  EXPECT_EQ(limits_, (Numbers{3, 3, 1}));
  EXPECT_EQ(progress->steps, (Numbers{3, 6, 7}));
  EXPECT_EQ(Stored(u"Disk"), (Numbers{7, 8}));
}

TEST_P(Delete, EndsEvenWithAnEmptyBatchSize) {
  Add(u"Disk", 2);
  options_.batchSize = 0;
  const auto job = Start();
  EXPECT_SUCCESS(result_.Wait());
  // A size of 0 works as 1, so two objects take two operations; a literal 0 would never get any
  // further.
  EXPECT_EQ(limits_, (Numbers{1, 1}));
}

TEST_P(Delete, FailedBatchIsTheLast) {
  Add(u"Disk", 6);
  const auto failure = MakeFakeAction(GetParam(), [] { return Common::Error(kFakeFailure); });
  secondBatch_ = failure.get();
  options_.batchSize = 2;

  const auto job = Start();

  EXPECT_TRUE(result_.Wait().Contains(kFakeFailure));
  EXPECT_EQ(limits_.size(), 2u);
  // Only the first batch of 2 took effect, leaving 4 of 6.
  EXPECT_EQ(Stored(u"Disk").size(), 4u);
}

TEST_P(Delete, CancelStopsTheLoop) {
  Add(u"Disk", 6);
  ManualAction stuck;
  secondBatch_ = &stuck;
  options_.batchSize = 2;

  const auto job = Start();
  job->Cancel();

  EXPECT_TRUE(result_.Wait().Contains(Async::kCancelled));
  // The cancel may arrive before the second batch is sent, hence bounds instead of exact numbers.
  EXPECT_LE(limits_.size(), 2u);
  EXPECT_GE(Stored(u"Disk").size(), 4u);
}

TEST_P(Delete, MissingPatternDeletesNothing) {
  Add(u"Disk", 2);
  options_.pattern = nullptr;

  const auto job = Start();

  EXPECT_TRUE(result_.Wait().Contains(kInvalidViewSpec));
  EXPECT_EQ(Stored(u"Disk").size(), 2u);
}

}  // namespace
}  // namespace Dml
