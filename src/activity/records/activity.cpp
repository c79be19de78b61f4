#include "activity/records/activity.h"

#include "activity/records/environment.h"
#include "activity/records/progress.h"
#include "activity/records/shared_records.h"

namespace Duv::History::Plain {
namespace {

using Por::Kind;
using Por::kUntyped;
using Por::Nested;
using Por::Serialization::SerializedDefault;

constexpr Por::Title kId = "ID";
constexpr Por::Title kEnvironment = "Environment";

}  // namespace

const Por::Title& Activity::IDTitle() { return kId; }

const Por::Title& Activity::EnvironmentTitle() { return kEnvironment; }

// clang-format off
const Issue::Schema Issue::kSchema{u"Duv::History::Plain::Issue", {
    {"Time", Kind::SQWord, {Por::kInSeconds}},
    {"Error", Kind::Error},
}};

const ActivityBottleneck::Schema ActivityBottleneck::kSchema{
    u"Duv::History::Plain::ActivityBottleneck", {
    {"SourcePercent", Kind::Word},
    {"EncodingPercent", Kind::Word},
    {"DestinationPercent", Kind::Word},
    {"SourceMs", Kind::QWord},
    {"EncodingMs", Kind::QWord},
    {"DestinationMs", Kind::QWord},
}};

const Activity::Schema Activity::kSchema{u"Duv::History::Plain::Activity", {
    {kId.GetText(), Kind::Guid, {Por::kPrimaryKey}},
    {"Owner", SerializedDefault<Core::User>},
    {"Progress", Nested<ActivityProgress>},
    {"Origin", SerializedDefault<ActivityOrigin>},
    {"Period", SerializedDefault<ActivityTimePeriod>},
    {"Status", Kind::DWord},
    {"State", Kind::DWord},
    {kEnvironment.GetText(), Nested<ActivityEnvironment>},
    {"Details", Nested<ActivityDetails>},
    {"Name", Kind::String},
    {"Description", Kind::String},
    {"Result", kUntyped},
    {"EscalatedIssue", kUntyped},
    {"EscalationSolution", kUntyped},
    {"CompletionResult", Kind::Error},
    {"Importance", Kind::SQWord},
    {"Warnings", Kind::Array},
    {"Errors", Kind::Array},
    {"Bottleneck", Nested<ActivityBottleneck>},
}};

const CumulativeActivity::Schema CumulativeActivity::kSchema{
    u"Duv::History::Plain::CumulativeActivity", {
    {"AccumulatedMachinesCount", Kind::DWord},
}};
// clang-format on

}  // namespace Duv::History::Plain
