#pragma once

#include <functional>
#include <utility>

#include "dml/store/readers.h"
#include "por/handle/const_unit.h"

namespace Dml {

// Turns rows and notifications into callbacks, of which any may be left unset. A handle is valid
// only during its call. The callbacks run on the store's threads.
class EventSubjectReader final : public SubscriptionReader, public ReportReader {
 public:
  using UnitCallback = std::function<void(const Por::ConstUnit&)>;

  struct Callbacks {
    UnitCallback rows;
    UnitCallback created;
    std::function<void(const Por::ConstUnit&, const Por::ConstUnit&)> changed;
    UnitCallback deleted;
  };

  explicit EventSubjectReader(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}

  using ReportReader::Read;
  using SubscriptionReader::Changed;
  using SubscriptionReader::Created;
  using SubscriptionReader::Deleted;
  void Read(const Por::View::Unit& row) override { Call(callbacks_.rows, row); }
  void Created(const Por::View::Unit& object) override { Call(callbacks_.created, object); }
  void Changed(const Por::View::Unit& key, const Por::View::Unit& difference) override {
    Call(callbacks_.changed, key, difference);
  }
  void Deleted(const Por::View::Unit& key) override { Call(callbacks_.deleted, key); }

 private:
  static void Call(const auto& callback, const auto&... units) {
    if (callback) callback(Por::ConstUnit(&units)...);
  }

  const Callbacks callbacks_;
};

}  // namespace Dml
