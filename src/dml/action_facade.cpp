/*
 * Wraps a report in an action that owns what the report merely borrows. Actions::Report takes a
 * raw post office pointer and a reference to the reader, so the services and the reader travel in
 * a shared pair that is handed to MakeAction beside the callable.
 */
#include "dml/action_facade.h"

#include "async/actions/adaptors.h"
#include "dml/actions/actions.h"

namespace Dml::ActionFacade {
namespace {

class DiscardingReader final : public ReportReader {
 public:
  using ReportReader::Read;
  void Read(const Por::View::Unit&) override {}
};

}  // namespace

std::unique_ptr<Async::Action> Report(const std::shared_ptr<ServiceHolder>& services,
                                      const Core::EntryPoint& site, const ViewSpec& view,
                                      const std::shared_ptr<ReportReader>& reader) {
  PostOffice& postOffice = services->GetPostOffice();
  // A null reader is replaced here because `*target` is dereferenced on the next line.
  const auto target = reader != nullptr ? reader : std::make_shared<DiscardingReader>();
  auto report = std::make_unique<Actions::Report>(site, view, *target, &postOffice);
  return Async::MakeAction(
      [report = std::move(report)](Async::ActionHandler& handler) {
        return report->Execute(handler);
      },
      std::make_shared<std::pair<std::shared_ptr<ServiceHolder>, std::shared_ptr<ReportReader>>>(
          services, target));
}

}  // namespace Dml::ActionFacade
