// How the service's task engine is asked to work on protection plans.
#pragma once

#include <cstdint>

#include "common/guid.h"

namespace Dori::Protection {

// Request types. The argument is the plan itself for the first, and its id for the next two.
inline constexpr auto kDeployPlanCommandId =
    Common::Guid::Literal("41830509-FCA4-4B3A-9978-3D00462DE006");
inline constexpr auto kDeletePlanCommandId =
    Common::Guid::Literal("C006D24E-E6ED-494A-9789-237CD3A814E7");
inline constexpr auto kStopPlanCommandId =
    Common::Guid::Literal("5200019E-F889-11DF-964D-2D6FDFD72085");
// Takes {"PlanID", "TaskNumber", "Inclusions", "Exclusions"} and, optionally, "TriggeredBy".
inline constexpr auto kStartForSubsetCommandId =
    Common::Guid::Literal("79C3C60A-D924-4A05-8D37-D791FC3A1793");
// For the facade, not the brain. Takes the plan.
inline constexpr auto kResolvePlanSourcesRequestId =
    Common::Guid::Literal("FD79C554-B363-4DB2-97BC-1E5A94094A94");

// Never sent: the ".Details.CommandID" of a plan's run, and of one backup.
inline constexpr auto kPlanBackupCommandId =
    Common::Guid::Literal("D332948D-A7A9-4E07-B76C-253DCF6E17FB");
inline constexpr auto kBackupCommandId =
    Common::Guid::Literal("8F01AC13-F59E-4851-9204-DE1FD77E36B4");

// A component of the service. Thread-safe.
class ProtectionScheduler {
 public:
  virtual ~ProtectionScheduler() = default;
  // Which of the plan's tasks makes that kind of backup.
  virtual std::uint32_t GetTaskNumber(const Common::Guid& planId, std::uint32_t backupKind) = 0;
};

}  // namespace Dori::Protection
