#include "activity/records/shared_records.h"

#include "por/serialize/fields.h"
#include "por/serialize/to_unit.h"

namespace Serialization {

const MetaInfoList& GetActivityOriginMetaInfo() {
  static const MetaInfoList list = MakeMetaInfo({{"Is", kStringValue, "Duv::ActivityOrigin"}});
  return list;
}

const MetaInfoList& GetActivityTimePeriodMetaInfo() {
  static const MetaInfoList list = MakeMetaInfo({{"Is", kStringValue, "Duv::ActivityTimePeriod"}});
  return list;
}

const MetaInfoList& GetUserMetaInfo() {
  static const MetaInfoList list = MakeMetaInfo({{"Is", kStringValue, "Core::User"}});
  return list;
}

Serializer& SerializeActivityOrigin(Serializer& writer, const Duv::ActivityOrigin& origin) {
  WriteField(writer, {"ParentProcess"}, origin.ParentProcess);
  WriteField(writer, {"ParentActivity"}, origin.ParentActivity);
  return writer;
}

Serializer& SerializeActivityTimePeriod(Serializer& writer, const Duv::ActivityTimePeriod& period) {
  static const MetaInfoList inSeconds = MakeMetaInfo({{"Measure", kStringValue, "seconds"}});
  const auto writeTime = [&writer](const char* name, Por::SQWord time) {
    WriteField(writer, {.Name = name, .AdditionalMetaInfo = inSeconds}, time);
  };
  writeTime("CreationTime", period.CreationTime);
  writeTime("StartTime", period.StartTime);
  writeTime("FinishTime", period.FinishTime);
  return writer;
}

Serializer& SerializeUser(Serializer& writer, const Core::User& user) {
  WriteField(writer, {"Name"}, user.Name);
  WriteField(writer, {"UID"}, user.UID);
  {
    const ContextValueScope context(writer);
    const SubjectScope field(writer, {"HasAdminPrivileges"});
    SerializeOptionalBool(writer, user.HasAdminPrivileges);
  }
  WriteField(writer, {"ProfileID"}, user.ProfileID);
  return writer;
}

Serializer& SerializeOptionalBool(Serializer& writer, const Common::OptionalValue<bool>& value) {
  const SubjectScope optional(writer, {kOptionalTypeSubject});
  WriteField(writer, {kIsNullSubject}, value.IsNull());
  if (!value.IsNull()) WriteField(writer, {kValueSubject}, value.Value());
  return writer;
}

}  // namespace Serialization

namespace Por::Serialization {
namespace {

using namespace ::Serialization;
using Construction::UnitFactory;
using Construction::UnitPtr;

constexpr std::uint64_t kActivityOriginVersion = 1;
constexpr std::uint64_t kActivityTimePeriodVersion = 1;
constexpr std::uint64_t kUserVersion = 3;

}  // namespace

void SerializeToUnit(UnitPtr& out, const Duv::ActivityOrigin& origin, const UnitFactory& factory) {
  out.reset();
  out = SerializeObject(kActivityOriginVersion, GetActivityOriginMetaInfo(), factory,
                        [&](Serializer& writer) { SerializeActivityOrigin(writer, origin); });
}

void SerializeToUnit(UnitPtr& out, const Duv::ActivityTimePeriod& period,
                     const UnitFactory& factory) {
  out.reset();
  out = SerializeObject(kActivityTimePeriodVersion, GetActivityTimePeriodMetaInfo(), factory,
                        [&](Serializer& writer) { SerializeActivityTimePeriod(writer, period); });
}

void SerializeToUnit(UnitPtr& out, const Core::User& user, const UnitFactory& factory) {
  out.reset();
  out = SerializeObject(kUserVersion, GetUserMetaInfo(), factory,
                        [&](Serializer& writer) { SerializeUser(writer, user); });
}

}  // namespace Por::Serialization
