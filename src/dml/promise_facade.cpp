#include "dml/promise_facade.h"

#include "async/actions/adaptors.h"
#include "dml/readers/report_readers.h"

namespace Dml {
namespace {

std::shared_ptr<Async::Job> ReadCountAction(const Core::EntryPoint& site, const ViewSpec& view,
                                            unsigned int& count, const ServiceHolder& services,
                                            Async::ActionHandler& handler) {
  const ViewSpec counting = WithCounter(view, services.GetUnitFactory());
  const auto reader = std::make_shared<CounterReader>(count);
  return Async::AttachLifeCycleData(
      services.GetPostOffice().Report(site, counting, reader, handler), reader);
}

}  // namespace

std::unique_ptr<Async::Action> PromiseFacade::Register(
    const std::shared_ptr<const Por::View::Unit>& object) const {
  ObjectRegistry& registry = services_.GetObjectRegistry();
  return Async::MakeAction(
      [&registry, &unit = *object](Async::ActionHandler& handler) {
        return registry.Register(unit, handler);
      },
      object);
}

PromiseFacade::CountOperation PromiseFacade::ReadCount(const Core::EntryPoint& site,
                                                       const ViewSpec& view) const {
  return [site, view, services = services_](unsigned int& count, Async::ActionHandler& handler) {
    return ReadCountAction(site, view, count, services, handler);
  };
}

}  // namespace Dml
