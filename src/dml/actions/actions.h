// The operations of the object store as actions. One may be executed repeatedly and destroyed as
// soon as Execute has returned. Readers, slots, subscriptions and services are borrowed and must
// outlive the job. The store's failures reach the handler unchanged.
//
// Execute runs on the calling thread; the jobs complete on the store's threads.
#pragma once

#include <memory>

#include "dml/store/object_store.h"
#include "por/handle/unit_holder.h"
#include "por/model/factory.h"

namespace Dml::Actions {
namespace Detail {

class ReadAction : public Async::Action {
 protected:
  ReadAction(const Core::EntryPoint& site, const ViewSpec& view, ReportReader& reader,
             PostOffice* postOffice);

  const Core::EntryPoint site_;
  const ViewSpec view_;
  const std::shared_ptr<ReportReader> delegate_;
  PostOffice* const postOffice_;
};

}  // namespace Detail

class Report final : public Detail::ReadAction {
 public:
  Report(const Core::EntryPoint& site, const ViewSpec& view, ReportReader& reader,
         PostOffice* postOffice)
      : ReadAction(site, view, reader, postOffice) {}

  std::shared_ptr<Async::Job> Execute(Async::ActionHandler& handler) override;
};

class Subscribe final : public Detail::ReadAction {
 public:
  Subscribe(const Core::EntryPoint& site, const ViewSpec& view, ReportReader& reader,
            std::unique_ptr<Subscription>& slot, PostOffice* postOffice)
      : ReadAction(site, view, reader, postOffice), slot_(slot) {}

  std::shared_ptr<Async::Job> Execute(Async::ActionHandler& handler) override;

 private:
  std::unique_ptr<Subscription>& slot_;
};

class ReadNews final : public Async::Action {
 public:
  ReadNews(Subscription& subscription, SubscriptionReader& reader)
      : subscription_(subscription), reader_(reader) {}

  std::shared_ptr<Async::Job> Execute(Async::ActionHandler& handler) override;

 private:
  Subscription& subscription_;
  SubscriptionReader& reader_;
};

// Reads news until a read fails or the job is cancelled. It never succeeds.
class ReadNewsCyclic final : public Async::Action {
 public:
  ReadNewsCyclic(Subscription& subscription, SubscriptionReader& reader)
      : read_(std::make_shared<ReadNews>(subscription, reader)) {}

  std::shared_ptr<Async::Job> Execute(Async::ActionHandler& handler) override;

 private:
  const std::shared_ptr<ReadNews> read_;
};

// CreateCompositeDelete with its default options. The holder must have been set.
class UnregisterByPattern final : public Async::Action {
 public:
  UnregisterByPattern(const Core::EntryPoint& site, const Por::UnitHolder& pattern,
                      PostOffice* postOffice, ObjectRegistry* registry,
                      const Por::Construction::UnitFactory* factory)
      : site_(site),
        pattern_(pattern),
        postOffice_(postOffice),
        registry_(registry),
        factory_(factory) {}

  std::shared_ptr<Async::Job> Execute(Async::ActionHandler& handler) override;

 private:
  const Core::EntryPoint site_;
  const Por::UnitHolder pattern_;
  PostOffice* const postOffice_;
  ObjectRegistry* const registry_;
  const Por::Construction::UnitFactory* const factory_;
};

}  // namespace Dml::Actions
