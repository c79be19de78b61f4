/*
 * Supplies activity units and two kinds of Dml::PostOffice for code that reads activities.
 * ActivityStoreTest writes units to a TestStore and hands out its front office, so a test sees
 * real reports and changes. ScriptedOffice has no store and calls the subscription's reader with
 * the steps it was given. Both take a Timing, which lets the same test run with completions inside
 * the call and outside it.
 */
#pragma once

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "activity/activity_utils.h"
#include "activity/records/activity.h"
#include "async/errors.h"
#include "por/ops/properties.h"
#include "tests/support/async/fakes.h"
#include "tests/support/errors.h"
#include "tests/support/por/trees.h"
#include "tests/support/store/test_store.h"

namespace Testing {

using Properties = std::initializer_list<std::pair<std::string_view, Tree>>;

inline const auto& factory = Por::GetInMemoryUnitFactory();

// The number becomes the first field of the GUID, so Data1 alone gives it back: Id(7).Data1 is 7.
inline Common::Guid Id(std::uint32_t number) { return {number, 0, 0}; }

inline Tree MakeActivity(std::uint32_t number, Properties properties = {}) {
  Tree activity = Composite(properties).With("Is", u"Duv::History::Plain::Activity");
  Por::Util::AddProperty(*activity, "ID", Tree(Id(number)).With("PrimaryKey").Copy(), factory);
  return activity;
}

// Runs against the host's store, which completes with the timing of the parameter.
class ActivityStoreTest : public testing::TestWithParam<Timing> {
 protected:
  Dml::PostOffice& Office() { return store_.front; }
  void Put(const Tree& object) { store_.store.Put(*object); }
  void Erase(const Tree& object) {
    store_.store.Change([&](auto& changes) { changes.Erase(*object); });
  }

  // Sets properties of a stored activity.
  void Update(std::uint32_t number, Properties properties) {
    // The stored unit is const, so a copy is changed and put back whole under the same ID.
    // Properties that are not named keep their values.
    Tree activity =
        Por::ConstUnit(store_.store.FindFirst(*Duv::Util::MakeActivityPattern(Id(number)).pattern))
            .Copy();
    for (const auto& [name, value] : properties)
      Por::Util::AddProperty(*activity, name, value.Copy(), factory);
    Put(activity);
  }

 private:
  using enum TestStore::Completion;
  TestStore store_{GetParam() == Timing::InPlace ? InsideTheCall : OnServiceThread};
};

// A post office for what the real one never sends. Each read of news runs the next step of the
// script, and fails with kFakeFailure when there is none left.
class ScriptedOffice final : public Dml::PostOffice {
 public:
  using Step = std::function<void(Dml::SubscriptionReader&)>;

  ScriptedOffice(Timing timing, std::vector<Step> script)
      : timing_(timing), script_(std::move(script)) {}

  std::size_t CountReads() const { return reads_; }

  std::shared_ptr<Async::Job> Subscribe(const Core::EntryPoint&, const Dml::ViewSpec&,
                                        const std::shared_ptr<Dml::ReportReader>&,
                                        std::unique_ptr<Dml::Subscription>& slot,
                                        Async::ActionHandler& handler) override {
    // The slot is filled before RunAs, because a handler that completes inside the call may start
    // reading before RunAs returns.
    slot = std::make_unique<News>(*this);
    return RunAs(
        timing_, [] { return Common::Error(); }, handler);
  }

  // Only subscriptions are scripted. Code that asks for a single report gets kFakeFailure.
  std::shared_ptr<Async::Job> Report(const Core::EntryPoint&, const Dml::ViewSpec&,
                                     const std::shared_ptr<Dml::ReportReader>&,
                                     Async::ActionHandler& handler) override {
    return RunAs(
        timing_, [] { return Common::Error(kFakeFailure); }, handler);
  }

 private:
  struct News final : Dml::Subscription {
    // Keeps a reference, so the office has to outlive its subscriptions. The count of reads lives
    // in the office and goes on across them.
    explicit News(ScriptedOffice& owner) : office(owner) {}
    std::shared_ptr<Async::Job> ReadNews(Dml::SubscriptionReader& reader,
                                         Async::ActionHandler& handler) override {
      return RunAs(
          office.timing_, [this, &reader] { return office.RunStep(reader); }, handler);
    }

    ScriptedOffice& office;
  };

  Common::Error RunStep(Dml::SubscriptionReader& reader) {
    // With a script of one step, the first read compares 0 with 1 and runs script_[0]; the second
    // compares 1 with 1 and fails. The failing read is counted too, so CountReads then gives 2.
    if (reads_++ == script_.size()) return Common::Error(kFakeFailure);
    script_[reads_ - 1](reader);
    return {};
  }

  const Timing timing_;
  const std::vector<Step> script_;
  std::size_t reads_ = 0;
};

}  // namespace Testing
