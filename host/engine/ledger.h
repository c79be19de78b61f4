#pragma once

#include <optional>

#include "host/store/object_store.h"
#include "por/handle/unit.h"
#include "runtime/duv_message.h"

namespace Host {

// What the task engine writes: plans, activities, and the traces that a run leaves. A ledger serves
// one transaction, and reads the store as it was before that. Failures throw Common::Error.
//
// A run is two business activities, the plan's and the backup below it. A plan has at most one run
// at a time, so runs are named by their plan.
// Not thread-safe: used only on the thread that holds the transaction.
class Ledger {
 public:
  static constexpr std::uint32_t kProgressTotal = 100;

  Ledger(const ObjectStore& store, ObjectStore::Transaction& changes);

  // A plan that replaces another keeps its last status.
  void PutPlan(const Por::View::Unit& plan);
  // Its history and its recovery points stay.
  void ErasePlan(const Common::Guid& planId);

  // Writes the activity of a command that has succeeded, and gives its id.
  Common::Guid RecordCommand(const Duv::Message& command, std::string_view title);

  // Gives the id of the plan's activity. Throws Http::kNotFound for an unknown plan.
  Common::Guid BeginRun(const Common::Guid& planId, const Duv::Message& command);
  void SetProgress(const Common::Guid& planId, std::uint32_t current);
  // Ends the plan's run, if it has one, or without a plan whatever is unfinished. Success leaves a
  // recovery point.
  void EndRuns(const std::optional<Common::Guid>& planId, const Common::Error& result);

 private:
  // The handles are copies, to be changed and written back.
  std::vector<Por::Unit> ReadUnfinished(const std::optional<Common::Guid>& planId) const;
  Por::Unit ReadFirst(const Por::Unit& pattern) const;
  Por::Unit FindInstance(const Por::Unit& plan) const;

  Por::Unit MakeActivity(const Duv::Message& command, const Common::String& title) const;
  void Complete(const Por::Unit& activity, const Common::Error& result) const;
  void RecordOutcome(const Por::Unit& environment, const Common::Error& result);
  void AddRecoveryPoint(const Por::Unit& environment);

  const ObjectStore& store_;
  ObjectStore::Transaction& changes_;
  const std::int64_t now_;  // In seconds since 1970.
};

}  // namespace Host
