// Ties what a running job needs to the handle of that job.
#pragma once

#include <memory>
#include <utility>

#include "async/core/job.h"

namespace Async {

// In place of data: there is none.
struct EmptyData {};

namespace Detail {

// The deleter of a second handle to an object: it releases the object, then the data.
template <typename Object, typename Data>
// Runs once, on the thread that drops the last copy of the handle.
struct LifeCycleCompletion {
  void operator()(Object*) {
    object.reset();
    data.reset();
  }

  std::shared_ptr<Data> data;
  std::shared_ptr<Object> object;
};

// Several values as one piece of data.
template <typename First, typename Second, typename Third = EmptyData, typename Fourth = EmptyData>
struct ConsolidatedData {
  First first;
  Second second;
  [[no_unique_address]] Third third;
  [[no_unique_address]] Fourth fourth;
};

// A handle to the same job that keeps the data until its last copy is gone. For an empty job it
// tests false and still owns the data. When memory is exhausted the job is cancelled and returned
// without the data.
std::shared_ptr<Job> AttachLifeCycleData(const std::shared_ptr<Job>& job,
                                         const std::shared_ptr<const void>& data);

}  // namespace Detail

using Detail::AttachLifeCycleData;

}  // namespace Async
