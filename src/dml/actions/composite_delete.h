// Deletes the objects that match a pattern, in batches.
//
// The objects are counted once, and each batch is taken to have removed as many as it was allowed
// to: the store does not tell, and this is what ends the loop. So objects that come to match
// meanwhile may stay. After a failure or a cancellation the batches already done stay deleted.
#pragma once

#include <limits>
#include <memory>

#include "dml/store/object_store.h"
#include "por/model/factory.h"

namespace Dml {

class ProgressCallback {
 public:
  // After each batch, on any thread, with the number of objects accounted for so far.
  virtual void ReportProgress(unsigned int done) = 0;
  virtual ~ProgressCallback() = default;
};

struct CompositeDeleteOptions {
  static constexpr unsigned int kNoLimit = std::numeric_limits<unsigned int>::max();

  Core::EntryPoint entryPoint;
  ViewSpec::SharedUnit pattern;
  ViewSpec::SharedUnit queryOptions{};
  unsigned int limit = kNoLimit;  // The most objects to delete in all.
  bool timeStampOrder = false;    // The oldest go first.
  unsigned int batchSize = 100;   // 0 counts as 1.
  std::shared_ptr<ProgressCallback> progress{};
};

ViewSpec MakeCompositeDeleteView(const CompositeDeleteOptions& options,
                                 const Por::Construction::UnitFactory* factory);

// The job keeps copies of the options and of the pattern; the services must outlive it.
std::shared_ptr<Async::Job> CreateCompositeDelete(const CompositeDeleteOptions& options,
                                                  PostOffice* postOffice, ObjectRegistry* registry,
                                                  const Por::Construction::UnitFactory* factory,
                                                  Async::ActionHandler& handler);
std::shared_ptr<Async::Job> CreateCompositeDelete(const Core::EntryPoint& entryPoint,
                                                  PostOffice* postOffice, ObjectRegistry* registry,
                                                  const Por::View::Unit& pattern,
                                                  Async::ActionHandler& handler,
                                                  const Por::Construction::UnitFactory* factory);

}  // namespace Dml
