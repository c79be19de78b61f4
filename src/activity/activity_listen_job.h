#pragma once

#include <map>
#include <memory>

#include "activity/activity_listener.h"
#include "async/steps/job_composition.h"
#include "dml/store/object_store.h"

namespace Runtime {

class ActivityEventTranslator;

// Tells a listener about the activities of a view: those that are there already, and all that
// happens to them and to new ones. It runs until it fails or is cancelled, which the listener may
// do from inside an event.
//
// A Common::Error that the listener throws from an event about a property is traced; from
// OnActivityAppeared or OnActivityDeleted it fails the job.
// Threads: rows and events come on the object store's threads, one call at a time, and the listener
// is called there; Cancel may come from any thread, as for any JobComposition.
class ActivityListenJob final : public Async::JobComposition<ActivityListenJob>,
                                private Dml::SubscriptionReader,
                                private Dml::ReportReader,
                                private Async::ActionHandler,
                                private DelegatingActivityListener {
 public:
  // `events` is a mask of kResultEvents and its siblings. What is passed by pointer, and the job
  // itself, must live until the handler has been called.
  ActivityListenJob(Dml::ViewSpec view, ActivityListener* listener, Dml::PostOffice* postOffice,
                    const Por::Construction::UnitFactory* factory, std::uint32_t events);

  // Once. Events, and the completion, may come before this returns.
  void Start(Async::ActionHandler& handler);

 private:
  using ReportReader::Read;
  using SubscriptionReader::Changed;
  using SubscriptionReader::Created;
  using SubscriptionReader::Deleted;

  void ReadNews();

  void Read(const Unit& row) override { Created(row); }
  void Created(const Unit& object) override;
  void Changed(const Unit& key, const Unit& difference) override;
  void Deleted(const Unit& key) override;
  void OnActivityEnded(const ActivityRef& activity) override;
  void Completed(const Common::Error& result) override;

  // Shared, since a translator that reports the end of its activity is dropped while it runs.
  std::shared_ptr<ActivityEventTranslator> FindTranslator(const Unit& key) const;

  const Dml::ViewSpec view_;
  Dml::PostOffice* const postOffice_;
  const Por::Construction::UnitFactory* const factory_;
  const std::uint32_t events_;
  std::unique_ptr<Dml::Subscription> subscription_;
  std::map<Common::Guid, std::shared_ptr<ActivityEventTranslator>> translators_;
  Async::ActionHandler* handler_ = nullptr;
};

}  // namespace Runtime
