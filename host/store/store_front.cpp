/*
 * Serves subscriptions, reports and registrations from the object store, each as a job. A
 * subscription first delivers the rows that match and then fills the caller's slot; from there on
 * ReadNews takes changes out of a mailbox that the store's observer fills. When the mailbox is
 * empty the reading job waits in it, and the next change or the end of the subscription launches
 * it. Posting and reading may happen on different threads, so the queue and the waiting job share
 * one mutex.
 */
#include "host/store/store_front.h"

#include <deque>
#include <optional>
#include <utility>

#include "common/thread/lock.h"
#include "dml/operation/records.h"
#include "dml/view/options.h"
#include "host/errors.h"
#include "host/store/difference.h"
#include "host/store/service_job.h"
#include "host/store/view_options.h"
#include "por/handle/const_unit.h"
#include "por/handle/data_accessor.h"
#include "por/ops/copy.h"
#include "por/ops/traits.h"
#include "por/query/unit_match.h"

namespace Host {
namespace {

using Completion = StoreFront::Completion;

std::shared_ptr<Async::Job> Begin(const std::shared_ptr<ServiceJob>& job, Completion completion) {
  completion == Completion::InsideTheCall ? job->RunInPlace() : job->Launch();
  return job;
}

std::shared_ptr<Async::Job> Begin(ServiceJob::Function function, Async::ActionHandler& handler,
                                  Completion completion) {
  return Begin(std::make_shared<ServiceJob>(std::move(function), handler), completion);
}

void Deliver(const std::vector<Object>& rows, Dml::ReportReader& reader, const ServiceJob& job) {
  for (const Object& row : rows) {
    reader.Read(*row);
    job.ThrowIfCancelled();
  }
}

// The changes to one view that have not been read yet. Thread-safe.
class Mailbox {
 public:
  explicit Mailbox(Dml::ViewSpec view) : view_(std::move(view)) {}

  // What counts is whether the object matched, not whether it existed: a change that moves an
  // object into the pattern is read as a creation, and one that moves it out as a deletion.
  void Post(const Object& before, const Object& after) {
    News news;
    try {
      news = {IfMatching(before), IfMatching(after), {}};
      if (!news.before && !news.after) return;
    } catch (const Common::Error& error) {
      // Queued instead of thrown, so that it fails the job that reads the news and not the change
      // that is being posted.
      news.failure = error;
    }
    Common::UniqueLock lock(mutex_);
    queue_.push_back(std::move(news));
    // Taken under the lock, so that one wait is ended once, and launched after it, so that the job
    // does not start against a mutex still held here.
    const auto read = std::exchange(waiting_, nullptr);
    lock.unlock();
    if (read) read->Launch();
  }

  // False when there is news already. Otherwise the next news launches the job.
  bool Await(const std::shared_ptr<ServiceJob>& read) {
    // Check and registration need the same lock: news posted between them would find no job to
    // launch, and the read would wait beside a filled queue.
    const Common::ScopedLock lock(mutex_);
    if (queue_.empty()) waiting_ = read;
    return queue_.empty();
  }

  // Cancel launches a job that has not begun, so the waiting read still completes its handler,
  // with the cancelled error.
  void CancelWait() {
    Common::UniqueLock lock(mutex_);
    const auto read = std::exchange(waiting_, nullptr);
    lock.unlock();
    if (read) read->Cancel();
  }

  // What a cancelled job leaves stays for the next.
  void DeliverAll(Dml::SubscriptionReader& reader, const ServiceJob& job) {
    // News leaves the queue before it is told, so news that makes Tell throw is not told again.
    // The mutex is free while the reader runs, and what is posted meanwhile is read by this same
    // loop.
    while (const std::optional<News> news = Take()) {
      Tell(*news, reader);
      job.ThrowIfCancelled();
    }
  }

 private:
  // The objects as far as they match.
  struct News {
    Object before;
    Object after;
    Common::Error failure;
  };

  Object IfMatching(const Object& object) const {
    return object && (!view_.pattern || Por::MatchPattern(*object, *view_.pattern)) ? object
                                                                                    : nullptr;
  }

  std::optional<News> Take() {
    const Common::ScopedLock lock(mutex_);
    if (queue_.empty()) return std::nullopt;
    News news = std::move(queue_.front());
    queue_.pop_front();
    return news;
  }

  void Tell(const News& news, Dml::SubscriptionReader& reader) const {
    // After a failed match both objects are null, so this must come before `before` is
    // dereferenced.
    news.failure.ThrowIfFailure();
    if (!news.after) return reader.Deleted(KeyOf(*news.before));
    const Object after = ApplyMask(news.after, view_);
    if (!news.before) return reader.Created(*after);

    const Por::View::Unit* whole = FindOption(view_, Dml::Option::kFullObjectNotifications);
    if (whole != nullptr && Por::Util::GetValueOr(*whole, true))
      return reader.Changed(KeyOf(*news.after), *after);
    // Both sides are masked first, so that properties outside the mask stay out of the difference.
    reader.Changed(KeyOf(*news.after), *MakeDifference(*ApplyMask(news.before, view_), *after));
  }

  const Dml::ViewSpec view_;
  Common::PlainMutex mutex_;
  std::deque<News> queue_ ZQM_GUARDED_BY(mutex_);
  std::shared_ptr<ServiceJob> waiting_ ZQM_GUARDED_BY(mutex_);
};

class StoreSubscription final : public Dml::Subscription {
 public:
  StoreSubscription(const Dml::ViewSpec& view, Completion completion)
      : mailbox_(std::make_shared<Mailbox>(view)),
        observer_(
            std::make_shared<ObjectStore::Observer>(std::bind_front(&Mailbox::Post, mailbox_))),
        completion_(completion) {}

  ~StoreSubscription() override { mailbox_->CancelWait(); }

  const std::shared_ptr<const ObjectStore::Observer>& GetObserver() const { return observer_; }

  std::shared_ptr<Async::Job> ReadNews(Dml::SubscriptionReader& reader,
                                       Async::ActionHandler& handler) override {
    const auto read = std::make_shared<ServiceJob>(
        [mailbox = mailbox_, &reader](const ServiceJob& job) { mailbox->DeliverAll(reader, job); },
        handler);
    // Once it waits, the job may end and destroy this object at any moment.
    const Completion completion = completion_;
    const auto mailbox = mailbox_;
    return mailbox->Await(read) ? read : Begin(read, completion);
  }

 private:
  const std::shared_ptr<Mailbox> mailbox_;
  const std::shared_ptr<const ObjectStore::Observer> observer_;
  const Completion completion_;
};

template <typename Record>
bool IsRecord(const Por::View::Unit& unit) {
  return Por::Util::HasTraitWithValue(unit, "Is", Common::String(Record::GetTypeName()));
}

// An object that is no operation is simply stored. An operation must be a DeleteByPattern with a
// composite pattern, or this throws before it touches the transaction.
void CarryOut(const Object& object, ObjectStore::Transaction& transaction) {
  namespace Operation = Dml::Operation;
  if (!IsRecord<Operation::Definition>(*object)) return transaction.Put(*object);

  const Por::ConstUnit operation(object);
  const Por::ConstUnit pattern = operation.Get(Operation::kPattern);
  // A pattern that was never set is nil, which would match every object.
  if (!IsRecord<Operation::DeleteByPattern>(*object) || !pattern.IsComposite()) {
    throw Failure("The development host's store does not carry out this operation.");
  }
  transaction.EraseMatching(
      Dml::ViewSpec(pattern.GetUnitPtr(), operation.Get(Operation::kOptions).GetUnitPtr()));
}

}  // namespace

std::shared_ptr<Async::Job> StoreFront::Subscribe(const Core::EntryPoint&,
                                                  const Dml::ViewSpec& view,
                                                  const std::shared_ptr<Dml::ReportReader>& reader,
                                                  std::unique_ptr<Dml::Subscription>& slot,
                                                  Async::ActionHandler& handler) {
  // The view and the reader are captured by value, since the job may run after the call has
  // returned. The slot is a reference and must live until the completion.
  const auto subscribe = [this, view, reader, &slot](const ServiceJob& job) {
    auto subscription = std::make_unique<StoreSubscription>(view, completion_);
    Deliver(store_.Observe(view, subscription->GetObserver()), *reader, job);
    // Filled last: if the reader throws or the job is cancelled, the slot keeps its old content
    // and the new subscription is destroyed.
    slot = std::move(subscription);
  };
  return Begin(subscribe, handler, completion_);
}

std::shared_ptr<Async::Job> StoreFront::Report(const Core::EntryPoint&, const Dml::ViewSpec& view,
                                               const std::shared_ptr<Dml::ReportReader>& reader,
                                               Async::ActionHandler& handler) {
  // A pattern with an "ID" counts whatever else it asks for: under Mixed, {"ID": x, "State": y} is
  // answered in the call and {"State": y} on a service thread.
  const bool isLookUp = completion_ == Completion::Mixed &&
                        Por::ConstDataAccessor(view.pattern.get())[kIdProperty].IsValid();
  return Begin(
      [this, view, reader](const ServiceJob& job) { Deliver(store_.Report(view), *reader, job); },
      handler, isLookUp ? Completion::InsideTheCall : completion_);
}

std::shared_ptr<Async::Job> StoreFront::Register(const Por::View::Unit& object,
                                                 Async::ActionHandler& handler) {
  // The caller's object is only borrowed, so it is copied before a job that may outlast the call.
  const Object copy = Por::Util::CopyUnit(object, Por::GetInMemoryUnitFactory());
  return Begin([this, copy](const ServiceJob&) { store_.Change(std::bind_front(CarryOut, copy)); },
               handler, completion_);
}

}  // namespace Host
