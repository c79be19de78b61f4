#include "protection/records.h"

#include "por/serialize/fields.h"
#include "por/serialize/to_unit.h"

namespace Dori::Protection {
namespace {

using Por::Kind;
using Por::kUntyped;
using namespace Serialization;

void ReadEntries(Deserializer& reader, std::vector<Gxt::SelectionEntry>& entries) {
  ReadVector(reader, entries, [&reader](const SubjectInfo& item, Gxt::SelectionEntry& entry) {
    const ReadSubjectScope scope(reader, item);
    DeserializeSelectionEntry(reader, entry);
  });
}

}  // namespace

std::vector<Gxt::SelectionEntry> BackupContext::GetIncludes() const {
  return GetConverted("Includes", [this](const Por::View::Unit& unit) {
    std::vector<Gxt::SelectionEntry> entries;
    const auto read = [&entries](Deserializer& reader) { ReadEntries(reader, entries); };
    Por::Serialization::DeserializeObject(unit, Factory(), read);
    return entries;
  });
}

// clang-format off
const BackupContext::Schema BackupContext::kSchema{u"Dori::Protection::BackupContext", {
    {"SequenceID", Kind::String},
    {"BackupType", Kind::DWord},
    {"DataType", Kind::DWord},
    {"Session", Kind::Guid},
    {"Includes", Kind::Array},
    {"Excludes", Kind::Array},
    {"Options", kUntyped},
}};

const ItemSelection::Schema ItemSelection::kSchema{u"Dori::Protection::ItemSelection", {
    {"Items", Kind::Array},
    {"BrowsingSession", Kind::Guid},
}};

const MachineList::Schema MachineList::kSchema{u"Dori::Protection::MachineList", {
    {"Hosts", Kind::Array},
}};

const RunNextTaskRequest::Schema RunNextTaskRequest::kSchema{
    u"Dori::Protection::RunNextTaskRequest", {
    {"PlanID", Kind::Guid},
}};

namespace Plain {

const BackupRequestData::Schema BackupRequestData::kSchema{
    u"Dori::Protection::Plain::BackupRequestData", {
    {"Schedule", Kind::Guid},
    {"Model", Kind::Guid},
    {"BackupMethod", Kind::DWord},
    {"DataType", Kind::DWord},
    {"BackupLevel", Kind::DWord},
}};

const ProtectionRequestData::Schema ProtectionRequestData::kSchema{
    u"Dori::Protection::Plain::ProtectionRequestData", {
    {"Type", Kind::Guid},
    {"Body", kUntyped},
}};

const StartProtectionArgument::Schema StartProtectionArgument::kSchema{
    u"Dori::Protection::Plain::StartProtectionArgument", {
    {"Schedule", Kind::Guid},
    {"RequestData", Por::Nested<ProtectionRequestData>},
    {"Level", Kind::String},
}};

const ProtectionSession::Schema ProtectionSession::kSchema{
    u"Dori::Protection::Plain::ProtectionSession", {
    {"Arguments", kUntyped},
    {"ProtectionPlanData", kUntyped},
}};

const StartForSubsetArgument::Schema StartForSubsetArgument::kSchema{
    u"Dori::Protection::Plain::StartForSubsetArgument", {
    {"PlanID", Kind::Guid},
    {"TaskNumber", Kind::DWord},
    {"Inclusions", Kind::Array},
    {"Exclusions", Kind::Array},
    {"TriggeredBy", Kind::String},
}};
// clang-format on

}  // namespace Plain
}  // namespace Dori::Protection
