/*
 * Looks up an object by running the view through ProcessObjects with a processor that copies what
 * it is given into the caller's pointer. The matches are not counted: each further object simply
 * replaces the copy before it.
 */
#include "dml/actions/persist_actions.h"

#include "async/actions/life_cycle.h"
#include "dml/actions/object_processor.h"
#include "por/ops/copy.h"

namespace Dml::PersistActions {
namespace {

class ObjectCopier final : public ObjectProcessor {
 public:
  ObjectCopier(Por::Construction::UnitPtr& target, const Por::Construction::UnitFactory& factory)
      : target_(target), factory_(factory) {}

  std::shared_ptr<Async::Job> ProcessObject(const Por::View::Unit& object,
                                            Async::ActionHandler& handler) override {
    // The object is valid only until this work completes, which happens on the next line, so the
    // target needs a copy of its own.
    target_ = Por::Util::CopyUnit(object, factory_);
    return Async::CompleteWithSuccess(handler);
  }

  // Finding nothing is no error here, so a caller who must notice it has to compare the target
  // with its earlier value.
  std::shared_ptr<Async::Job> ProcessNoObject(Async::ActionHandler& handler) override {
    return Async::CompleteWithSuccess(handler);
  }

 private:
  Por::Construction::UnitPtr& target_;
  const Por::Construction::UnitFactory& factory_;
};

}  // namespace

std::shared_ptr<Async::Job> FindPlainObject(const Core::EntryPoint& site, const ViewSpec& view,
                                            Por::Construction::UnitPtr* target,
                                            PostOffice* postOffice,
                                            const Por::Construction::UnitFactory* factory,
                                            Async::ActionHandler& handler) {
  // ProcessObjects only borrows the processor, hence the copier is attached to the job. Neither
  // `target` nor `factory` may be null.
  const auto copier = std::make_shared<ObjectCopier>(*target, *factory);
  return Async::AttachLifeCycleData(
      ProcessObjects(site, view, postOffice, *copier, factory, handler), copier);
}

}  // namespace Dml::PersistActions
