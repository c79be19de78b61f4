#include "dml/synchronous_data_store.h"

#include "async/control/waiting.h"
#include "dml/actions/actions.h"
#include "dml/readers/report_readers.h"
#include "por/handle/const_unit.h"

namespace Dml {
namespace {

using Common::LineTag;

void RunActionSyncOrThrow(Async::Action& action) { Async::PerformAndWait(action).ThrowIfFailure(); }

// The same error twice: under the caller's site tag, and as its cause where it was found.
[[noreturn]] void ThrowAtSite(Common::Error (*make)(const LineTag&, const ViewSpec&),
                              const Core::EntryPoint& site, const ViewSpec& view,
                              LineTag where = LineTag::Here()) {
  throw make(LineTag{.tag = site.tag}, view).WithReason(make(where, view));
}

}  // namespace

SynchronousDataStore::SynchronousDataStore(PostOffice* postOffice, ObjectRegistry* registry)
    : services_(postOffice, registry, &Por::GetFactory()) {}

void SynchronousDataStore::Report(const Core::EntryPoint& site, const ViewSpec& view,
                                  ReportReader& reader) const {
  Actions::Report action(site, view, reader, &services_.GetPostOffice());
  RunActionSyncOrThrow(action);
}

unsigned int SynchronousDataStore::Count(const Core::EntryPoint& site, const ViewSpec& view) const {
  const auto& factory = services_.GetUnitFactory();
  const bool counts = view.options != nullptr && HasCounter(*view.options);
  unsigned int count = 0;
  CounterReader reader(count);
  Report(site, counts ? view : WithCounter(view, factory), reader);
  return count;
}

Por::Construction::UnitPtr SynchronousDataStore::ReadSingleOrNone(const Core::EntryPoint& site,
                                                                  const ViewSpec& view) const {
  Por::Construction::UnitPtr object;
  SingleObjectReader reader(GetObjectsFactory(), object);
  Report(site, view, reader);
  if (reader.GetCount() > 1) RequireSingle(site, view, reader.GetCount());
  return object;
}

Por::Construction::UnitPtr SynchronousDataStore::ReadSingle(const Core::EntryPoint& site,
                                                            const ViewSpec& view) const {
  Por::Construction::UnitPtr object = ReadSingleOrNone(site, view);
  RequireSingle(site, view, object == nullptr ? 0 : 1);
  return object;
}

void SynchronousDataStore::RequireSingle(const Core::EntryPoint& site, const ViewSpec& view,
                                         std::uint64_t count, Common::LineTag where) const {
  if (count > 1) ThrowAtSite(MakeViewSpecError, site, view, where);
  if (count == 0) ThrowAtSite(MakeObjectCountError, site, view, where);
}

void SynchronousDataStore::DeleteByPattern(const Core::EntryPoint& site,
                                           const Por::View::Unit& pattern) const {
  const auto& factory = services_.GetUnitFactory();
  ObjectRegistry& registry = services_.GetObjectRegistry();
  PostOffice& postOffice = services_.GetPostOffice();
  Por::UnitHolder holder;
  holder.Set(pattern);
  Actions::UnregisterByPattern action(site, holder, &postOffice, &registry, &factory);
  RunActionSyncOrThrow(action);
}

const Por::Construction::UnitFactory* SynchronousDataStore::GetObjectsFactory() const {
  return &services_.GetUnitFactory();
}

}  // namespace Dml
