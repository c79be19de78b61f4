/*
 * Runs a report and processes its objects strictly one after another. The job is itself the reader
 * of its AsyncReport: each row becomes an action, AsynchronizeSequentially executes the actions in
 * turn, and each one calls back into Read, which forwards to the processor. Finish then either
 * ends the job or starts the work for an empty result.
 */
#include "dml/actions/object_processor.h"

#include "async/steps/job_composition.h"
#include "dml/actions/async_report.h"
#include "dml/messages.h"

namespace Dml {
namespace {

class ObjectProcessingJob final : public Async::JobComposition<ObjectProcessingJob>,
                                  private AsyncReportReader {
 public:
  // `*this` is passed on before the job is fully constructed, which works because AsyncReport's
  // constructor only stores the reference.
  ObjectProcessingJob(const Core::EntryPoint& site, const ViewSpec& view, PostOffice* postOffice,
                      ObjectProcessor& processor, const Por::Construction::UnitFactory* factory)
      : report_(new AsyncReport(site, view, *this, postOffice, factory)), processor_(processor) {}

  void Start(Async::ActionHandler& handler) {
    Initialize(handler);
    // Finish follows only a successful ReadObjects, so a failed report is not mistaken for an
    // empty one.
    PerformStep(&ObjectProcessingJob::ReadObjects, &ObjectProcessingJob::Finish);
  }

  Async::WorkDescription Describe() const override {
    return Async::WorkDescription(ProcessingObjectsKey);
  }

 private:
  std::shared_ptr<Async::Job> ReadObjects(Async::ActionHandler& handler) {
    // Gives the report away, so this step can run only once per job.
    return Async::AsynchronizeSequentially(std::move(report_), handler);
  }

  std::shared_ptr<Async::Job> Read(const std::shared_ptr<const Por::View::Unit>& object,
                                   Async::ActionHandler& handler) override {
    // Set before the processor is called. Objects arrive one at a time and Finish runs after the
    // last of them, so a plain bool is enough.
    noObject_ = false;
    return processor_.ProcessObject(*object, handler);
  }

  void Finish() {
    if (!noObject_) return GetStepControl().Succeed();
    PerformStep(
        [this](Async::ActionHandler& handler) { return processor_.ProcessNoObject(handler); });
  }

  std::unique_ptr<AsyncReport> report_;
  ObjectProcessor& processor_;
  bool noObject_ = true;
};

}  // namespace

std::shared_ptr<Async::Job> ProcessObjects(const Core::EntryPoint& site, const ViewSpec& view,
                                           PostOffice* postOffice, ObjectProcessor& processor,
                                           const Por::Construction::UnitFactory* factory,
                                           Async::ActionHandler& handler) {
  return Async::StartJob<ObjectProcessingJob>(handler, site, view, postOffice, processor, factory);
}

}  // namespace Dml
