#include "activity/records/environment.h"

namespace Duv::History::Plain {

using Por::kForeignKey;
using Por::Kind;

constexpr Por::FieldTrait kInstance{"Instance"};

// clang-format off
const ActivityEnvironment::Schema ActivityEnvironment::kSchema{
    u"Duv::History::Plain::ActivityEnvironment"};

const TaskExecutionEnvironment::Schema TaskExecutionEnvironment::kSchema{
    u"Duv::History::Plain::TaskExecutionEnvironment", {
    {"TaskId", Kind::Guid, {kForeignKey}},
    {"TaskName", Kind::String},
}};

const InstanceEnvironment::Schema InstanceEnvironment::kSchema{
    u"Duv::History::Plain::InstanceEnvironment", {
    {"InstanceID", Kind::Guid, {kForeignKey, kInstance}},
    {"InstanceName", Kind::String},
}};

const MachineDetails::Schema MachineDetails::kSchema{u"Duv::History::Plain::MachineDetails", {
    {"MachineName", Kind::String},
    {"MachineAvailability", Kind::DWord},
}};

const EntityDetails::Schema EntityDetails::kSchema{u"Duv::History::Plain::EntityDetails", {
    {"ManagedEntity", Kind::String},
    {"ManagedEntityType", Kind::DWord},
}};
// clang-format on

}  // namespace Duv::History::Plain
