#pragma once

#include "dml/store/object_store.h"
#include "host/store/object_store.h"

namespace Host {

// The object store as the plug-in sees it: its post office and its registry. The store must outlive
// this, and both must outlive their jobs.
class StoreFront final : public Dml::PostOffice, public Dml::ObjectRegistry {
 public:
  // A real service may do either. A job that has to wait for news always ends on another thread.
  // With Mixed only reports by "ID" end inside the call: they cost less than a change of threads.
  enum class Completion { OnServiceThread, InsideTheCall, Mixed };

  explicit StoreFront(ObjectStore& store, Completion completion = Completion::Mixed)
      : store_(store), completion_(completion) {}

  std::shared_ptr<Async::Job> Subscribe(const Core::EntryPoint& site, const Dml::ViewSpec& view,
                                        const std::shared_ptr<Dml::ReportReader>& reader,
                                        std::unique_ptr<Dml::Subscription>& slot,
                                        Async::ActionHandler& handler) override;
  std::shared_ptr<Async::Job> Report(const Core::EntryPoint& site, const Dml::ViewSpec& view,
                                     const std::shared_ptr<Dml::ReportReader>& reader,
                                     Async::ActionHandler& handler) override;

  // Of the operations, only DeleteByPattern is carried out; the others are refused.
  std::shared_ptr<Async::Job> Register(const Por::View::Unit& object,
                                       Async::ActionHandler& handler) override;

 private:
  ObjectStore& store_;
  const Completion completion_;
};

}  // namespace Host
