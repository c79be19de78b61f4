// The JSON documents of activities. Each plan costs one query, for the kind of its sources.
// Failures are those of the store and of rest/convert/por_converter.h.
#pragma once

#include <span>

#include <json/value.h>

#include "por/handle/const_unit.h"
#include "runtime/service_holder.h"

namespace ZqmRestApi {

Json::Value GetActivity(const Por::ConstUnit& activity, const Runtime::ServiceHolder& services);

// {"total", "data"}. One activity that cannot be converted fails the whole list.
Json::Value ActivityListToJson(std::span<const Por::ConstUnit> activities,
                               const Runtime::ServiceHolder& services);

}  // namespace ZqmRestApi
