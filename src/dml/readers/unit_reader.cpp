#include "dml/readers/unit_reader.h"

#include "async/control/waiting.h"

namespace Dml {

UnitReaderBase::Units UnitReaderBase::ReadSync(const Common::LineTag& site, const ViewSpec& view) {
  units_.clear();
  PostOffice& postOffice = services_.GetPostOffice();
  Async::PerformAndWait([&](Async::ActionHandler& handler) {
    return postOffice.Report(site, view, GetHandle(), handler);
  }).ThrowIfFailure();
  return std::exchange(units_, {});
}

void UnitReaderBase::Collect(const Por::View::Unit& row) {
  units_.push_back(Por::Util::CopyUnit(row, services_.GetUnitFactory()));
}

}  // namespace Dml
