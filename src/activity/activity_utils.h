// Following one activity by its id.
//
// The jobs borrow whatever they get by reference until their handler has been called, and change a
// result only when they succeed. The store's failures arrive as causes.
#pragma once

#include <memory>

#include "dml/store/object_store.h"
#include "por/handle/unit.h"

namespace Duv::Util {

// Selects every activity; add constraints to narrow it.
Por::Unit MakeActivityTypePattern();
Dml::ViewSpec MakeActivityPattern(const Common::Guid& activityId);

// True for a "Progress" that has no total.
bool IsInfiniteProgress(const Por::View::Unit& progress);

// Blocks, with no time limit, until the activity has completed; it need not be stored yet. The
// returned error is that of the wait. The activity's own outcome goes to `completionResult`.
[[nodiscard]] Common::Error GetActivityCompletionResult(
    const Common::LineTag& site, const Common::Guid& activityId, Common::Error& completionResult,
    Dml::PostOffice& postOffice, const Por::Construction::UnitFactory& factory);

// Blocks until `result` is a copy of the activity's "Result" as it is now.
[[nodiscard]] Common::Error ReadActivityResult(const Common::Guid& activityId,
                                               Por::Construction::UnitPtr& result,
                                               Dml::PostOffice& postOffice,
                                               const Por::Construction::UnitFactory& factory);

// Succeeds once an activity of the view has completed, and fails with kActivityNotFound when it is
// deleted before that. `activity` follows its state, and keeps the last one seen after a failure
// too.
std::shared_ptr<Async::Job> StartActivityCompletionJob(
    const Common::LineTag& site, const Dml::ViewSpec& view, Por::Construction::UnitPtr& activity,
    Dml::PostOffice& postOffice, const Por::Construction::UnitFactory& factory,
    Async::ActionHandler& handler);

// The same wait, which then reads "CompletionResult" or fails with kNoCompletionResult.
std::shared_ptr<Async::Job> StartActivityCompletionResultJob(
    const Common::LineTag& site, const Common::Guid& activityId, Common::Error& completionResult,
    Dml::PostOffice& postOffice, const Por::Construction::UnitFactory& factory,
    Async::ActionHandler& handler);

// Copies one property of the view's activity. Fails with kActivityNotFound or kNoActivityProperty.
std::shared_ptr<Async::Job> StartActivityEntryAccessJob(
    const Dml::ViewSpec& view, const Por::Title& property, Por::Construction::UnitPtr& result,
    Dml::PostOffice& postOffice, const Por::Construction::UnitFactory& factory,
    Async::ActionHandler& handler);

}  // namespace Duv::Util
