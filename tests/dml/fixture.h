/*
 * Shared ground for the store tests: an in-process store, helpers that fill it and read it back,
 * and a reader that records object numbers. Each suite runs once per timing, with the store
 * completing either inside the call or on its service thread. Add writes through the same front
 * end that Stored and the tests query, so whatever a test sees has passed through the store.
 */
#pragma once

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "async/actions/adaptors.h"
#include "async/control/job_control.h"
#include "async/control/waiting.h"
#include "async/errors.h"
#include "dml/promise_facade.h"
#include "dml/synchronous_data_store.h"
#include "dml/view/options.h"
#include "por/handle/data_accessor.h"
#include "tests/support/async/fakes.h"
#include "tests/support/errors.h"
#include "tests/support/por/trees.h"
#include "tests/support/store/test_store.h"

namespace Dml {

using namespace Testing;
using Numbers = std::vector<unsigned int>;

inline constexpr Common::LineTag kSite = Common::LineTag::Here();
inline const auto& factory = Por::GetInMemoryUnitFactory();

inline ViewSpec All(const char16_t* type) { return ViewSpec(Composite().With("Is", type).Copy()); }

inline unsigned int NumberOf(const Por::View::Unit& object) {
  return Por::ConstDataAccessor(&object)["N"].Get<Por::DWord>();
}

struct NumberReader : ReportReader {
  explicit NumberReader(std::function<void()> action = [] {}) : afterRow(std::move(action)) {}
  void Read(const Por::View::Unit& row) override {
    // Recorded before the action runs, so a row whose action throws still shows up in the numbers.
    numbers.push_back(NumberOf(row));
    afterRow();
  }

  Numbers numbers;
  std::function<void()> afterRow;
};

// The cancel request races with the work.
inline Common::Error RunAndCancel(Async::Action& action) {
  Async::JobControl control;
  ResultRecorder result;
  control.Perform(action, result);
  control.Cancel();
  // Waits before returning because the action still refers to the local control and recorder. The
  // result may be success or cancellation, and callers must accept both.
  return result.Wait();
}

inline std::string TimingName(const testing::TestParamInfo<Timing>& info) {
  return info.param == Timing::InPlace ? "InPlace" : "OtherThread";
}

// Runs against the host's store, which completes with the timing of the parameter.
class StoreTest : public testing::TestWithParam<Timing> {
 protected:
  PostOffice* Office() { return &store_.front; }
  ObjectRegistry* Registry() { return &store_.front; }
  SynchronousDataStore Sync() { return SynchronousDataStore(Office(), Registry()); }

  // New objects of the type, whose numbers "N" start at 0.
  void Add(const char16_t* type, unsigned int count) {
    // Each object is awaited before the next is sent, so the numbers also give the order of age. A
    // second call for the same type starts at 0 again and yields duplicates.
    const PromiseFacade facade(Office(), Registry(), &factory);
    for (unsigned int n = 0; n < count; ++n) {
      const Tree id = Tree(Common::GenerateGuid()).With("PrimaryKey");
      const Tree object = Composite({{"ID", id}, {"N", n}}).With("Is", type);
      ASSERT_SUCCESS(Async::PerformAndWait(*facade.Register(object.Copy())));
    }
  }

  Numbers Stored(const char16_t* type) {
    NumberReader reader;
    Sync().Report(kSite, All(type), reader);
    return reader.numbers;
  }

 private:
  using enum TestStore::Completion;
  TestStore store_{GetParam() == Timing::InPlace ? InsideTheCall : OnServiceThread};
};

}  // namespace Dml
