// The service's record of one operation, running or finished, as the object store keeps it.
//
// A record follows the rule of the unit it is bound to: any thread may read it while none changes
// it.
#pragma once

#include <cstdint>
#include <memory>

#include "activity/records/details.h"

// The values of an activity's "State", a dword.
namespace Duv::ActivityState {

inline constexpr std::uint32_t kPending = 0;
inline constexpr std::uint32_t kRunning = 1;
inline constexpr std::uint32_t kPaused = 2;
inline constexpr std::uint32_t kWaiting = 3;
inline constexpr std::uint32_t kWaitingForChildren = 4;
inline constexpr std::uint32_t kCompleted = 5;
inline constexpr std::uint32_t kUnknown = 6;

}  // namespace Duv::ActivityState

// The values of an activity's "Status", a dword.
namespace Duv::ActivityStatus {

inline constexpr std::uint32_t kOk = 0;
inline constexpr std::uint32_t kError = 1;
inline constexpr std::uint32_t kWarning = 2;
inline constexpr std::uint32_t kUnknown = 3;

}  // namespace Duv::ActivityStatus

namespace Duv::History::Plain {

struct Issue : Por::DataClass<Issue> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

// How the time of a data transfer divides among its stages.
struct ActivityBottleneck : Por::DataClass<ActivityBottleneck> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

// A stored activity need not have every field, and a getter throws for one that is missing.
struct Activity : Por::DataClass<Activity> {
  using DataClass::DataClass;
  static const Schema kSchema;

  static const Por::Title& IDTitle();
  static const Por::Title& EnvironmentTitle();

  Common::Guid GetID() const { return GetField<Common::Guid>(IDTitle()); }
  bool HasID() const { return HasField(IDTitle()); }
  ActivityDetails GetDetails() const { return GetChild<ActivityDetails>("Details"); }
  // A copy.
  std::shared_ptr<Por::Construction::Unit> GetEscalatedIssue() const {
    return GetUntyped("EscalatedIssue");
  }
  bool HasEscalatedIssue() const { return HasField("EscalatedIssue"); }
};

// Accumulates the work of several machines.
struct CumulativeActivity : Por::DataClass<CumulativeActivity, Activity> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

}  // namespace Duv::History::Plain
