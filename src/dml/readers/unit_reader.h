#pragma once

#include <list>
#include <memory>

#include "dml/readers/report_readers.h"
#include "dml/service_holder.h"

namespace Dml {

// A reader that runs its own reports. Its Read chooses the rows to collect. ReadSync blocks the
// calling thread while the store delivers the rows on its own; one report at a time.
class UnitReaderBase : public WrappedReportReader {
 public:
  using Units = std::list<std::shared_ptr<Por::Construction::Unit>>;

  UnitReaderBase(PostOffice* postOffice, const Por::Construction::UnitFactory* factory)
      : services_(postOffice, factory) {}

  // Blocks until the report has ended and gives what it collected. Throws the report's failure.
  Units ReadSync(const Common::LineTag& site, const ViewSpec& view);

 protected:
  // Appends a copy of the row.
  void Collect(const Por::View::Unit& row);

 private:
  const ServiceHolder services_;
  Units units_;
};

// Collects every row.
class UnitReader final : public UnitReaderBase {
 public:
  using UnitReaderBase::UnitReaderBase;

  using ReportReader::Read;
  void Read(const Por::View::Unit& row) override { Collect(row); }
};

}  // namespace Dml
