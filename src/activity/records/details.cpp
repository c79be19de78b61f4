#include "activity/records/details.h"

namespace Duv::History::Plain {

using Por::Kind;

// clang-format off
const ActivityDetails::Schema ActivityDetails::kSchema{u"Duv::History::Plain::ActivityDetails", {
    {"Specific", Kind::String},
    {"MessageID", Kind::String},
    {"CommandID", Kind::Guid},
    {"ProcessID", Kind::DWord},
    {"MachineName", Kind::String},
}};

const TaskDetails::Schema TaskDetails::kSchema{u"Duv::History::Plain::TaskDetails", {
    {"TaskId", Kind::Guid},
    {"Name", Kind::String},
    {"Comments", Kind::String},
    {"Result", Kind::DWord},
    {"ExecutionState", Kind::DWord},
    {"Type", Kind::String},
    {"Schedule", Kind::DWord},
}};

const BackupPlanDetails::Schema BackupPlanDetails::kSchema{
    u"Duv::History::Plain::BackupPlanDetails", {
    {"BackupPlanId", Kind::Guid},
    {"Name", Kind::String},
    {"Origin", Kind::DWord},
    {"Status", Kind::DWord},
}};

const BackupTaskDetails::Schema BackupTaskDetails::kSchema{
    u"Duv::History::Plain::BackupTaskDetails", {
    {"BackupPlan", Por::Nested<BackupPlanDetails>},
}};

const CumulativeActivityDetails::Schema CumulativeActivityDetails::kSchema{
    u"Duv::History::Plain::CumulativeActivityDetails", {
    {"FrameID", Kind::String},
    {"PlanID", Kind::Guid},
}};
// clang-format on

}  // namespace Duv::History::Plain
