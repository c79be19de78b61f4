#pragma once

#include "dml/store/object_store.h"
#include "items/tree/hierarchy.h"
#include "por/model/factory.h"

namespace Dori::Gxt {

// Reads the root item, which is the last row of the query, and all item types. `out` is replaced on
// success only. The post office and the factory must outlive the hierarchy.
//
// Fails with kNoRootItem, kConversionFailed, kErrorItem, or with the store's error in its chain.
// Throws Por::kTypeMismatch, and starts nothing, when the query's options are no composite.
std::shared_ptr<Async::Job> CreateHierarchyAsync(const Dml::ViewSpec& rootQuery,
                                                 const Common::Guid& browsingSession,
                                                 Dml::PostOffice& postOffice,
                                                 const Por::Construction::UnitFactory& factory,
                                                 std::unique_ptr<Hierarchy>& out,
                                                 Async::ActionHandler& handler);

// Blocks until that job has completed.
[[nodiscard]] Common::Error CreateHierarchy(const Dml::ViewSpec& rootQuery,
                                            const Common::Guid& browsingSession,
                                            Dml::PostOffice& postOffice,
                                            const Por::Construction::UnitFactory& factory,
                                            std::unique_ptr<Hierarchy>& out);

}  // namespace Dori::Gxt
