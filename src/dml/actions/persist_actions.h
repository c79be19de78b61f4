#pragma once

#include <memory>

#include "dml/store/object_store.h"
#include "por/model/factory.h"

namespace Dml::PersistActions {

// Stores a copy of the view's object in the target: the last one when several match. When none does
// the search succeeds and leaves the target alone. The target must outlive the job.
std::shared_ptr<Async::Job> FindPlainObject(const Core::EntryPoint& site, const ViewSpec& view,
                                            Por::Construction::UnitPtr* target,
                                            PostOffice* postOffice,
                                            const Por::Construction::UnitFactory* factory,
                                            Async::ActionHandler& handler);

}  // namespace Dml::PersistActions
