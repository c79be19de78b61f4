// The small records that travel inside the units of activities. They are only ever written.
#pragma once

#include <cstdint>

#include "common/guid.h"
#include "common/optional/optional_value.h"
#include "por/model/factory.h"
#include "por/serialize/serializer.h"
#include "runtime/activity_origin.h"

namespace Duv {

// In seconds.
struct ActivityTimePeriod {
  std::int64_t CreationTime = 0;
  std::int64_t StartTime = 0;
  std::int64_t FinishTime = 0;
};

}  // namespace Duv

namespace Core {

struct User {
  Common::String UID;
  Common::String Name;
  Common::OptionalValue<bool> HasAdminPrivileges;
  Common::Guid ProfileID;
};

}  // namespace Core

namespace Serialization {

// For the subjects around the records' fields.
const MetaInfoList& GetActivityOriginMetaInfo();
const MetaInfoList& GetActivityTimePeriodMetaInfo();
const MetaInfoList& GetUserMetaInfo();

// These write the content of the current subject.
Serializer& SerializeActivityOrigin(Serializer& writer, const Duv::ActivityOrigin& origin);
Serializer& SerializeActivityTimePeriod(Serializer& writer, const Duv::ActivityTimePeriod& period);
Serializer& SerializeUser(Serializer& writer, const Core::User& user);
Serializer& SerializeOptionalBool(Serializer& writer, const Common::OptionalValue<bool>& value);

}  // namespace Serialization

namespace Por::Serialization {

// A composite with the record's "Version" and "Is" traits. After a failure `out` is null.
void SerializeToUnit(Construction::UnitPtr& out, const Duv::ActivityOrigin& origin,
                     const Construction::UnitFactory& factory);
void SerializeToUnit(Construction::UnitPtr& out, const Duv::ActivityTimePeriod& period,
                     const Construction::UnitFactory& factory);
void SerializeToUnit(Construction::UnitPtr& out, const Core::User& user,
                     const Construction::UnitFactory& factory);

// The default of a data class's field that holds one of these records:
// `{"Owner", Por::Serialization::SerializedDefault<Core::User>}`.
template <typename Record>
Construction::UnitPtr SerializedDefault(const Construction::UnitFactory& factory) {
  Construction::UnitPtr unit;
  SerializeToUnit(unit, Record(), factory);
  return unit;
}

}  // namespace Por::Serialization
