#include "protection/records.h"

#include "por/serialize/fields.h"
#include "por/serialize/to_unit.h"

namespace Dori::Protection {

using Por::Kind;
using Por::kUntyped;

const BackupContext::Schema BackupContext::kSchema{u"Dori::Protection::BackupContext",
                                                   {
                                                       {"SequenceID", Kind::String},
                                                       {"BackupType", Kind::DWord},
                                                       {"DataType", Kind::DWord},
                                                       {"Session", Kind::Guid},
                                                       {"Includes", Kind::Array},
                                                       {"Excludes", Kind::Array},
                                                       {"Options", kUntyped},
                                                   }};

std::vector<Gxt::SelectionEntry> BackupContext::GetIncludes() const {
  return GetConverted("Includes", [this](const Por::View::Unit& unit) {
    std::vector<Gxt::SelectionEntry> entries;
    Por::Serialization::DeserializeObject(
        unit, Factory(), [&](Serialization::Deserializer& reader) {
          Serialization::ReadVector(
              reader, entries,
              [&](const Serialization::SubjectInfo& item, Gxt::SelectionEntry& entry) {
                const Serialization::ReadSubjectScope scope(reader, item);
                Serialization::DeserializeSelectionEntry(reader, entry);
              });
        });
    return entries;
  });
}

const ItemSelection::Schema ItemSelection::kSchema{
    u"Dori::Protection::ItemSelection", {{"Items", Kind::Array}, {"BrowsingSession", Kind::Guid}}};

const MachineList::Schema MachineList::kSchema{u"Dori::Protection::MachineList",
                                               {{"Hosts", Kind::Array}}};

const RunNextTaskRequest::Schema RunNextTaskRequest::kSchema{
    u"Dori::Protection::RunNextTaskRequest", {{"PlanID", Kind::Guid}}};

namespace Plain {

const BackupRequestData::Schema BackupRequestData::kSchema{
    u"Dori::Protection::Plain::BackupRequestData",
    {
        {"Schedule", Kind::Guid},
        {"Model", Kind::Guid},
        {"BackupMethod", Kind::DWord},
        {"DataType", Kind::DWord},
        {"BackupLevel", Kind::DWord},
    }};

const ProtectionRequestData::Schema ProtectionRequestData::kSchema{
    u"Dori::Protection::Plain::ProtectionRequestData", {{"Type", Kind::Guid}, {"Body", kUntyped}}};

const StartProtectionArgument::Schema StartProtectionArgument::kSchema{
    u"Dori::Protection::Plain::StartProtectionArgument",
    {
        {"Schedule", Kind::Guid},
        {"RequestData", Por::Nested<ProtectionRequestData>},
        {"Level", Kind::String},
    }};

const ProtectionSession::Schema ProtectionSession::kSchema{
    u"Dori::Protection::Plain::ProtectionSession",
    {{"Arguments", kUntyped}, {"ProtectionPlanData", kUntyped}}};

const StartForSubsetArgument::Schema StartForSubsetArgument::kSchema{
    u"Dori::Protection::Plain::StartForSubsetArgument",
    {
        {"PlanID", Kind::Guid},
        {"TaskNumber", Kind::DWord},
        {"Inclusions", Kind::Array},
        {"Exclusions", Kind::Array},
        {"TriggeredBy", Kind::String},
    }};

}  // namespace Plain
}  // namespace Dori::Protection
