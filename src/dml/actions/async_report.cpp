/*
 * Copies each reported row and offers the consumer an action that will call the reader with the
 * copy. This object is both the row reader and the completion handler of its own report, so the
 * consumer and the final handler must be stored before the report starts.
 */
#include "dml/actions/async_report.h"

#include "async/actions/adaptors.h"
#include "async/errors.h"
#include "common/diagnostics/log_level.h"
#include "dml/errors.h"

namespace Dml {

std::shared_ptr<Async::Job> AsyncReport::Read(Async::ActionConsumer& consumer,
                                              Async::ActionHandler& handler) {
  consumer_ = &consumer;
  finalHandler_ = &handler;
  const auto delegate = GetHandle();  // The handler may destroy this object.
  return Async::AttachLifeCycleData(postOffice_->Report(site_, view_, delegate, *this), delegate);
}

void AsyncReport::Read(const Por::View::Unit& row) {
  if (consumerResult_.IsFailure()) return;
  // The action may run after this call has returned, so it gets a copy of the row.
  const std::shared_ptr<const Por::View::Unit> object = Por::Util::CopyUnit(row, *factory_);
  const auto read = [&reader = reader_, object](Async::ActionHandler& handler) {
    return reader.Read(object, handler);
  };
  auto action = Async::MakeAction(read, object);
  consumerResult_ = consumer_->Consume(action);
}

void AsyncReport::Completed(const Common::Error& result) {
  // A refusal by the consumer outranks the report's own outcome: `result` is then dropped, even if
  // it is a failure.
  if (consumerResult_.IsSuccess()) return finalHandler_->Completed(result);
  Common::Error failure(kConsumerFailed, "Async action consumer failed to handle action.",
                        {{Async::kTraceLevelField, int{Common::kLogVerbose}}});
  finalHandler_->Completed(std::move(failure).WithReason(consumerResult_));
}

}  // namespace Dml
