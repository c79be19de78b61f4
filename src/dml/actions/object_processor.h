#pragma once

#include <memory>

#include "dml/store/object_store.h"
#include "por/model/factory.h"

namespace Dml {

// Called for one object at a time, on the thread on which the report or the previous object's work
// completed.
class ObjectProcessor : Common::NonCopyable {
 public:
  virtual ~ObjectProcessor() = default;
  // The object stays valid until this work has completed.
  virtual std::shared_ptr<Async::Job> ProcessObject(const Por::View::Unit& object,
                                                    Async::ActionHandler& handler) = 0;
  // Runs instead when the view matches nothing.
  virtual std::shared_ptr<Async::Job> ProcessNoObject(Async::ActionHandler& handler) = 0;
};

// Processes the view's objects one at a time, in the order of the report and while it still runs.
// The first failure ends the job. The processor and the services must outlive it.
std::shared_ptr<Async::Job> ProcessObjects(const Core::EntryPoint& site, const ViewSpec& view,
                                           PostOffice* postOffice, ObjectProcessor& processor,
                                           const Por::Construction::UnitFactory* factory,
                                           Async::ActionHandler& handler);

}  // namespace Dml
