/*
 * Builds a mass delete as a journal of steps: count the matching objects, cap the count, then run
 * a cyclic journal that registers one delete-by-pattern operation per batch. The steps pass values
 * to each other through Futures, so their order of submission matters: each step reads what an
 * earlier one has stored.
 */
#include "dml/actions/composite_delete.h"

#include <algorithm>

#include "async/actions/adaptors.h"
#include "async/actions/synchronous_action.h"
#include "async/sequence/journal.h"
#include "dml/operation/operation_factory.h"
#include "dml/promise_facade.h"
#include "dml/view/options.h"
#include "por/ops/copy.h"

namespace Dml {
namespace {

using Async::Future;
using Async::SubmitComputation;
using Por::Construction::UnitFactory;

// Deletes batch after batch until `total` objects are accounted for.
std::shared_ptr<Async::Action> MakeBatchLoop(const CompositeDeleteOptions& options,
                                             const ViewSpec& view,
                                             const Future<unsigned int>& total,
                                             const PromiseFacade& facade,
                                             const UnitFactory* factory) {
  // The lambdas below run after this function has returned, so they capture by value. Copies of a
  // Future refer to the same result, which is how one step sees what another stored.
  const Future<unsigned int> done;
  const Future<unsigned int> batch;
  const Future<ViewSpec::SharedUnit> operation;
  // With a batch size of 0 `done` would never grow and the loop would not end.
  const unsigned int batchSize = std::max(options.batchSize, 1U);

  const auto cycle = std::make_shared<Async::CyclicJournal>();
  cycle->FinishIf([=] { return *done >= *total; });
  // A total of 250 and a batch size of 100 give batches of 100, 100 and 50. Because a batch never
  // exceeds what is left, `done` stops exactly at `total` and the unsigned subtraction does not
  // wrap.
  SubmitComputation(*cycle, batch, [=] { return std::min(*total - *done, batchSize); });
  // Built anew in each cycle, since the limit can differ from batch to batch and every operation
  // needs its own ID.
  SubmitComputation(*cycle, operation, [=] {
    return Operation::OperationFactory(factory).MakeDeleteByPattern(
        WithLimit(view, *batch, *factory));
  });
  cycle->Submit(
      Async::CreateActionFactoryExecutorAction([=] { return facade.Register(*operation); }));
  // Comes after the registration, so that a failed batch is not counted, and before the progress
  // step, which reports the new sum.
  SubmitComputation(*cycle, done, [=] { return *done + *batch; });
  if (const auto progress = options.progress) {
    cycle->Submit(Async::MakeSilentAction([=] { progress->ReportProgress(*done); }));
  }
  return cycle;
}

}  // namespace

ViewSpec MakeCompositeDeleteView(const CompositeDeleteOptions& options,
                                 const UnitFactory* factory) {
  ViewSpec view(options.pattern, options.queryOptions);
  // kNoLimit is a marker and is not written into the view as a real limit.
  if (options.limit != CompositeDeleteOptions::kNoLimit)
    view = WithLimit(view, options.limit, *factory);
  if (options.timeStampOrder) view = WithTimeStampSort(view, *factory);
  return view;
}

std::shared_ptr<Async::Job> CreateCompositeDelete(const CompositeDeleteOptions& options,
                                                  PostOffice* postOffice, ObjectRegistry* registry,
                                                  const UnitFactory* factory,
                                                  Async::ActionHandler& handler) {
  const PromiseFacade facade(postOffice, registry, factory);
  const ViewSpec view = MakeCompositeDeleteView(options, factory);
  const Future<unsigned int> total;

  Async::Journal journal;
  journal.Submit(Async::MakeActionInto(total, facade.ReadCount(options.entryPoint, view)));
  // Caps the count in place: 1000 matches with a limit of 250 give 250. kNoLimit is the largest
  // unsigned value and so leaves the count as it is.
  SubmitComputation(journal, total,
                    [total, limit = options.limit] { return std::min(*total, limit); });
  journal.Submit(MakeBatchLoop(options, view, total, facade, factory));
  return journal.Execute(handler);
}

std::shared_ptr<Async::Job> CreateCompositeDelete(const Core::EntryPoint& entryPoint,
                                                  PostOffice* postOffice, ObjectRegistry* registry,
                                                  const Por::View::Unit& pattern,
                                                  Async::ActionHandler& handler,
                                                  const UnitFactory* factory) {
  // The other options keep their defaults: no limit, no sorting, batches of 100 and no progress
  // callback.
  return CreateCompositeDelete({entryPoint, Por::Util::CopyUnit(pattern, *factory)}, postOffice,
                               registry, factory, handler);
}

}  // namespace Dml
