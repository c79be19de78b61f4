/*
 * Lists the slices that may belong to the resource named in the path. The id becomes an item key,
 * the key gives the instance GUID, and both together give the machine whose "Info" later decides
 * the available actions. All this happens before the store is asked, so an unsupported key fails
 * without a query. The slices are then read in one go, filtered by instance and converted one by
 * one.
 */
#include "rest/recovery_points/recovery_points.h"

#include <algorithm>
#include <cinttypes>

#include "common/diagnostics/log.h"
#include "dml/synchronous_data_store.h"
#include "http/errors.h"
#include "http/http_format.h"
#include "items/keys/well_known.h"
#include "por/ops/arrays.h"
#include "rest/convert/item_key_text.h"
#include "rest/handler.h"
#include "rest/query.h"
#include "rest/recovery_points/slice.h"
#include "rest/recovery_points/vocabulary.h"
#include "rest/resources/machine.h"

namespace ZqmRestApi {
namespace {

using Common::Guid;
using Dori::Gxt::ItemKey;

// Instance ids that cannot stand in for a machine id, the null GUID first. GetMachineId checks
// them only when it has nothing better than the instance.
constexpr Guid kReservedMachineIds[] = {
    {},
    Guid::Literal("8D89825F-D629-45E7-BE53-9924627AF578"),
    Guid::Literal("5D37EB9E-61CE-49C0-B973-CF8EF7739F63"),
};

// The local id is "<something>@<instance>".
Guid GetInstanceID(const ItemKey& key) {
  // The cut is at the first "@", and what follows must be a GUID. A key without "@", or of a
  // listed type, is answered as not implemented.
  const std::size_t at = key.GetLocalID().find(u'@');
  if (at == Common::String::npos ||
      std::ranges::count(RecoveryPoints::kUnsupportedInstanceTypes, key.GetItemType()) != 0) {
    throw Common::Error(Http::kNotImplemented);
  }
  return Common::ToGuid(key.GetLocalID().substr(at + 1));
}

Guid GetMachineId(const std::string& id, const ItemKey& key, const Guid& instance) {
  // The sources are tried in order: a GUID read from the id in the path, the machine tag of the
  // key, and last the instance itself.
  if (Guid leading; Common::StringToGuid(leading, id.c_str())) return leading;
  if (Dori::Gxt::ItemKeyTag tag; key.GetTag(Dori::Gxt::kMachineIdTag, tag))
    return Common::ToGuid(tag.GetValue());
  if (std::ranges::count(kReservedMachineIds, instance) != 0)
    throw Common::Error(Http::kNotImplemented);
  return instance;
}

Dml::ViewSpec MakeSliceQuery() {
  // ConvertSlice reads these two properties and "ID". Whatever else it is made to read must be
  // added here, or the store will not deliver it.
  return MakeMaskedQuery(MakeTypePattern("DMS::Cache::Slice"), {"Attributes", "DisplayedName"});
}

// A slice that names no instances may hold any.
bool MayHold(const Por::ConstUnit& slice, const Guid& instance) {
  const Por::ConstUnit instances = slice.Get(".Attributes.Instances");
  return !instances.IsArray() ||
         Por::IsValueInArray(instances.GetUnit(), *slice.GetFactory().CreateGuid(instance));
}

}  // namespace

ResponsePtr GetRecoveryPoints(RequestPtr request, const Runtime::ServiceHolder& services) {
  ZQM_LOG_INFO("Enter the function: GetRecoveryPoints, requestID=%" PRIu64, request->GetId());
  const std::string id = GetIdFromPath(*request);
  const ItemKey key = DeserializeItemKey(id);
  const Guid instance = GetInstanceID(key);

  const Dml::SynchronousDataStore store(services.GetPostOffice());
  const Por::Unit machine(
      store.ReadSingle(Common::LineTag::Here(), MakeMachineQuery(GetMachineId(id, key, instance))));

  Json::Value points(Json::arrayValue);
  // The query matches the slices of all resources. The choice is made here because a slice without
  // a list of instances has to pass too.
  for (const Por::ConstUnit& slice : ReadRows(services, MakeSliceQuery())) {
    if (MayHold(slice, instance))
      points.append(RecoveryPoints::ConvertSlice(slice, machine.Get("Info"), key));
  }
  ZQM_LOG_INFO("Exit from the function: GetRecoveryPoints, requestID=%" PRIu64, request->GetId());
  return Http::MakeJsonResponse(Http::Status::kOk, MakeListDocument(std::move(points)));
}

}  // namespace ZqmRestApi
