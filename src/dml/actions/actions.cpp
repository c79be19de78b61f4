/*
 * Starts the operations by forwarding the stored arguments to the post office, the subscription,
 * the cyclic runner or the composite delete. Report and Subscribe use a delegate that is made once
 * at construction, and attach it to the job they return, so that it outlasts the action.
 */
#include "dml/actions/actions.h"

#include "async/actions/life_cycle.h"
#include "async/sequence/cyclic_runner.h"
#include "dml/actions/composite_delete.h"
#include "dml/readers/report_readers.h"

namespace Dml::Actions {

Detail::ReadAction::ReadAction(const Core::EntryPoint& site, const ViewSpec& view,
                               ReportReader& reader, PostOffice* postOffice)
    : site_(site),
      view_(view),
      delegate_(std::make_shared<ReportReaderDelegate>(reader)),
      postOffice_(postOffice) {}

std::shared_ptr<Async::Job> Report::Execute(Async::ActionHandler& handler) {
  const auto delegate = delegate_;  // The handler may destroy the action.
  return Async::AttachLifeCycleData(postOffice_->Report(site_, view_, delegate, handler), delegate);
}

std::shared_ptr<Async::Job> Subscribe::Execute(Async::ActionHandler& handler) {
  // No member may be touched once the post office has the handler, so the local copy is what gets
  // attached.
  const auto delegate = delegate_;
  return Async::AttachLifeCycleData(postOffice_->Subscribe(site_, view_, delegate, slot_, handler),
                                    delegate);
}

std::shared_ptr<Async::Job> ReadNews::Execute(Async::ActionHandler& handler) {
  return subscription_.ReadNews(reader_, handler);
}

std::shared_ptr<Async::Job> ReadNewsCyclic::Execute(Async::ActionHandler& handler) {
  return Async::RunCyclically(read_, handler);
}

std::shared_ptr<Async::Job> UnregisterByPattern::Execute(Async::ActionHandler& handler) {
  // Has to precede the dereference of `Get()` below.
  pattern_.Validate();
  return CreateCompositeDelete(site_, postOffice_, registry_, *pattern_.Get(), handler, factory_);
}

}  // namespace Dml::Actions
