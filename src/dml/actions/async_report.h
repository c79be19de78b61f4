#pragma once

#include <memory>

#include "async/sequence/asynchronizer.h"
#include "dml/readers/report_readers.h"
#include "dml/store/object_store.h"

namespace Dml {

// Called for one object at a time, on the store's threads.
class AsyncReportReader : Common::NonCopyable {
 public:
  virtual ~AsyncReportReader() = default;
  // Starts the work for one reported object: a copy that lives as long as the returned job.
  virtual std::shared_ptr<Async::Job> Read(const std::shared_ptr<const Por::View::Unit>& object,
                                           Async::ActionHandler& handler) = 0;
};

// Runs one report and turns each of its objects into an action that calls the reader. Once the
// consumer has refused an action the other objects are skipped, and the result is kConsumerFailed.
// The reader and the services are borrowed.
// One report at a time: the store calls it on its own threads, one row after another.
class AsyncReport final : public Async::ActionReader,
                          private WrappedReportReader,
                          private Async::ActionHandler {
 public:
  AsyncReport(const Core::EntryPoint& site, const ViewSpec& view, AsyncReportReader& reader,
              PostOffice* postOffice, const Por::Construction::UnitFactory* factory)
      : site_(site), view_(view), reader_(reader), postOffice_(postOffice), factory_(factory) {}

  std::shared_ptr<Async::Job> Read(Async::ActionConsumer& consumer,
                                   Async::ActionHandler& handler) override;

 private:
  using ReportReader::Read;
  void Read(const Por::View::Unit& row) override;
  void Completed(const Common::Error& result) override;

  const Core::EntryPoint site_;
  const ViewSpec view_;
  AsyncReportReader& reader_;
  PostOffice* const postOffice_;
  const Por::Construction::UnitFactory* const factory_;
  Async::ActionConsumer* consumer_ = nullptr;
  Async::ActionHandler* finalHandler_ = nullptr;
  Common::Error consumerResult_;  // Needs no lock: the store makes one call at a time.
};

}  // namespace Dml
