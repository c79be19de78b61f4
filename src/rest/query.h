// How handlers ask the object store. For one object, a count or a reader of one's own, there is
// Dml::SynchronousDataStore.
#pragma once

#include <string_view>
#include <vector>

#include "dml/view/view_spec.h"
#include "por/handle/unit.h"
#include "runtime/service_holder.h"

namespace ZqmRestApi {

// The pattern of all objects of a type. Properties and constraints set on it narrow it.
Por::Unit MakeTypePattern(std::string_view typeName);

// Has the store deliver only those properties of the matching objects, and their "ID".
Dml::ViewSpec MakeMaskedQuery(const Por::ConstUnit& pattern,
                              const std::vector<std::string_view>& paths);

// Blocks until the store has delivered the rows, and gives them in that order. Throws the store's
// failure.
std::vector<Por::ConstUnit> ReadRows(const Runtime::ServiceHolder& services,
                                     const Dml::ViewSpec& view,
                                     Common::LineTag where = Common::LineTag::Here());
std::vector<Por::ConstUnit> ReadRows(const Runtime::ServiceHolder& services,
                                     const Por::ConstUnit& pattern,
                                     Common::LineTag where = Common::LineTag::Here());

}  // namespace ZqmRestApi
