#pragma once

#include <gtest/gtest.h>

#include "async/control/waiting.h"
#include "items/errors.h"
#include "items/tree/translating_item_provider.h"
#include "tests/support/async/fakes.h"
#include "tests/support/errors.h"
#include "tests/support/items/rows.h"
#include "tests/support/store/test_store.h"

namespace Dori::Gxt {

using namespace Testing;
using Async::ActionHandler;
using Common::Error;
using JobPtr = std::shared_ptr<Async::Job>;
using Names = std::vector<std::string>;

inline const auto& factory = Por::GetInMemoryUnitFactory();
inline constexpr auto kSession = Common::Guid::Literal("11111111-2222-4333-8444-555555555555");

inline ItemKey Key(std::string_view name) { return {Common::ToUtf16String(name), "t"}; }
inline std::string NameOf(const ItemKey& key) { return Common::ConvertToUtf8(key.GetLocalID()); }

inline Tree ErrorAttributes(const Error& error) { return Composite({{"ErrorItemInfo", error}}); }

// Starts a job, waits for it, and fails the test if it completes twice.
inline Error Await(const std::function<JobPtr(ActionHandler&)>& start) {
  ResultRecorder result;
  const JobPtr job = start(result);
  return result.Wait();
}

// Notes the views that it is asked, and leaves the answers to the test.
struct ManualOffice final : Dml::PostOffice {
  JobPtr Subscribe(const Core::EntryPoint& site, const Dml::ViewSpec& view,
                   const std::shared_ptr<Dml::ReportReader>& reader,
                   std::unique_ptr<Dml::Subscription>&, ActionHandler& handler) override {
    return Report(site, view, reader, handler);
  }
  JobPtr Report(const Core::EntryPoint&, const Dml::ViewSpec& view,
                const std::shared_ptr<Dml::ReportReader>& reader, ActionHandler& handler) override {
    views.push_back(view);
    lastReader = reader;
    return call.Execute(handler);
  }

  void Answer(std::initializer_list<Tree> rows, const Error& result = {}) {
    for (const Tree& row : rows) lastReader->Read(*row);
    call.Complete(result);
  }

  std::vector<Dml::ViewSpec> views;
  std::shared_ptr<Dml::ReportReader> lastReader;
  ManualAction call;
};

// Runs against the host's store, which completes with the timing of the parameter.
class StoreTest : public testing::TestWithParam<Timing> {
 protected:
  void Put(const Tree& row) { host.store.Put(*row); }

  // "A:BC" is the item A with the parents B and C.
  void PutItems(std::initializer_list<std::string_view> items) {
    for (const std::string_view item : items) {
      std::vector<ItemKey> parents;
      for (std::size_t i = 2; i < item.size(); ++i) parents.push_back(Key(item.substr(i, 1)));
      Put(ItemRow(Key(item.substr(0, 1)), parents));
    }
  }

  using enum TestStore::Completion;
  TestStore host{GetParam() == Timing::InPlace ? InsideTheCall : OnServiceThread};
  const TranslatingItemProvider provider{host.front, factory};
};

}  // namespace Dori::Gxt
