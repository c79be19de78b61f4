// The names and numbers under which the object store holds protection plans.
#pragma once

#include <cstdint>
#include <string_view>

namespace Dori::Protection {

// Values of the trait "Is".
inline constexpr std::string_view kPlanType = "Dori::Dto::ProtectionPlan";
inline constexpr std::string_view kDefaultPlanType = "Dori::Dto::DefaultPlan";
// One for each protected item and plan.
inline constexpr std::string_view kItemProtectionType = "Dori::Dto::ItemProtection";
inline constexpr std::string_view kCentralizedItemProtectionType =
    "Dori::Dto::Centralized::ItemProtection";

// Values of a plan's "Origin".
namespace PlanOrigin {

inline constexpr std::uint32_t kUnknown = 0;
inline constexpr std::uint32_t kLocal = 1;
inline constexpr std::uint32_t kCentralized = 2;
inline constexpr std::uint32_t kCentrallyDeployed = 3;

}  // namespace PlanOrigin

// Values of an item protection's ".LastFinishInfo.Status".
namespace PlanStatus {

inline constexpr std::uint32_t kNotRun = 0;
inline constexpr std::uint32_t kUnknown = 5;
inline constexpr std::uint32_t kOk = 10;
inline constexpr std::uint32_t kWarning = 20;
inline constexpr std::uint32_t kError = 30;
inline constexpr std::uint32_t kWaiting = 40;
inline constexpr std::uint32_t kRunning = 50;
inline constexpr std::uint32_t kPending = 60;
inline constexpr std::uint32_t kPaused = 70;

}  // namespace PlanStatus
}  // namespace Dori::Protection
