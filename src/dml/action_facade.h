#pragma once

#include <memory>

#include "dml/service_holder.h"

namespace Dml::ActionFacade {

// A report action that keeps the services and the reader alive, as does each of its jobs. Without a
// reader the rows are discarded. Throws kServiceMissing.
std::unique_ptr<Async::Action> Report(const std::shared_ptr<ServiceHolder>& services,
                                      const Core::EntryPoint& site, const ViewSpec& view,
                                      const std::shared_ptr<ReportReader>& reader);

}  // namespace Dml::ActionFacade
