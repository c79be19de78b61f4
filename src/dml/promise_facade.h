#pragma once

#include <functional>
#include <memory>

#include "dml/service_holder.h"

namespace Dml {

// Store operations as values, for chains that are built first and run later. They do not depend on
// the facade, and their jobs keep what they need.
// Immutable after construction, so any thread may use it and the operations it makes.
class PromiseFacade {
 public:
  // Each call starts a new count. The variable must outlive the job; it is final on success.
  using CountOperation = std::function<std::shared_ptr<Async::Job>(unsigned int& count,
                                                                   Async::ActionHandler& handler)>;

  PromiseFacade(PostOffice* postOffice, ObjectRegistry* registry,
                const Por::Construction::UnitFactory* factory)
      : services_(postOffice, registry, factory) {}

  // The object must be there. Throws kServiceMissing.
  std::unique_ptr<Async::Action> Register(
      const std::shared_ptr<const Por::View::Unit>& object) const;

  // A counter in the view is replaced. It is the operation that throws kServiceMissing.
  CountOperation ReadCount(const Core::EntryPoint& site, const ViewSpec& view) const;

 private:
  ServiceHolder services_;
};

}  // namespace Dml
