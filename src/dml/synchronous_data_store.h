#pragma once

#include <cstdint>

#include "common/error/line_tag.h"
#include "dml/service_holder.h"

namespace Dml {

// The blocking face of the object store, and a cheap value to make for each request:
//
//   SynchronousDataStore store(services.GetPostOffice());
//   store.Report(Common::LineTag::Here(), ViewSpec(pattern.GetUnitPtr()), reader);
//
// Every operation returns once the store has completed it, so none may be called on a thread that
// the store needs for that. They throw the store's failure, or kServiceMissing.
class SynchronousDataStore {
 public:
  // With the process-wide unit factory. Only deleting needs the registry.
  explicit SynchronousDataStore(PostOffice* postOffice, ObjectRegistry* registry = nullptr);
  SynchronousDataStore(PostOffice* postOffice, const Por::Construction::UnitFactory* factory)
      : services_(postOffice, factory) {}

  // The reader is called on the store's threads while the caller waits.
  void Report(const Core::EntryPoint& site, const ViewSpec& view, ReportReader& reader) const;
  unsigned int Count(const Core::EntryPoint& site, const ViewSpec& view) const;

  // A copy of the one matching object. Several throw kInvalidViewSpec; none gives null, or for
  // ReadSingle throws kObjectCount.
  Por::Construction::UnitPtr ReadSingleOrNone(const Core::EntryPoint& site,
                                              const ViewSpec& view) const;
  Por::Construction::UnitPtr ReadSingle(const Core::EntryPoint& site, const ViewSpec& view) const;
  // What ReadSingle throws where a report of the view has found `count` objects, its cause made at
  // `where`; nothing for one.
  void RequireSingle(const Core::EntryPoint& site, const ViewSpec& view, std::uint64_t count,
                     Common::LineTag where = Common::LineTag::Here()) const;

  // In batches: after a failure, those already done stay deleted.
  void DeleteByPattern(const Core::EntryPoint& site, const Por::View::Unit& pattern) const;

  const Por::Construction::UnitFactory* GetObjectsFactory() const;

 private:
  ServiceHolder services_;
};

}  // namespace Dml
