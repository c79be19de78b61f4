// The service's object store.
//
// Every operation starts a job, which may be empty, and completes the handler exactly once, on any
// thread, possibly inside the call. Readers are called one call at a time and never after the
// completion; an error that they throw fails the job, and so does cancelling it. The store copies
// the site and the view. Readers, slots, objects and handlers must outlive the job.
#pragma once

#include <memory>

#include "async/core/action.h"
#include "dml/store/entry_point.h"
#include "dml/store/readers.h"
#include "dml/view/view_spec.h"

namespace Dml {

// The changes to the objects of one view. Destroying it ends it.
class Subscription {
 public:
  virtual ~Subscription() = default;
  // Delivers the pending notifications, in order. Waits for one when there is none.
  virtual std::shared_ptr<Async::Job> ReadNews(SubscriptionReader& reader,
                                               Async::ActionHandler& handler) = 0;
};

// Thread-safe.
class PostOffice {
 public:
  virtual ~PostOffice() = default;
  // Reports the objects that match now and, on success, has filled the slot before it completes.
  virtual std::shared_ptr<Async::Job> Subscribe(const Core::EntryPoint& site, const ViewSpec& view,
                                                const std::shared_ptr<ReportReader>& reader,
                                                std::unique_ptr<Subscription>& slot,
                                                Async::ActionHandler& handler) = 0;
  // Hands the reader each matching object, as the view's options (see Dml::Option) ask.
  virtual std::shared_ptr<Async::Job> Report(const Core::EntryPoint& site, const ViewSpec& view,
                                             const std::shared_ptr<ReportReader>& reader,
                                             Async::ActionHandler& handler) = 0;
};

// Thread-safe.
class ObjectRegistry {
 public:
  virtual ~ObjectRegistry() = default;
  // Stores the object or, when it is an operation record (dml/operation/records.h), carries it out.
  virtual std::shared_ptr<Async::Job> Register(const Por::View::Unit& object,
                                               Async::ActionHandler& handler) = 0;
};

}  // namespace Dml
