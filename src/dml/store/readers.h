// The callbacks through which the object store delivers. They run on the store's threads, one call
// at a time, and a unit is valid only during its call.
//
// The overloads that take handles pass on the units addressed, and throw for an empty handle.
#pragma once

#include "por/model/view.h"

namespace Por {
class Unit;
}

namespace Dml {

class ReportReader : Common::NonCopyable {
 public:
  virtual ~ReportReader() = default;
  virtual void Read(const Por::View::Unit& row) = 0;
  virtual void Read(const Por::Unit& row);
};

// A key is what GetObjectKey finds in the object.
class SubscriptionReader : Common::NonCopyable {
 public:
  virtual ~SubscriptionReader() = default;

  // The object has come to match the view.
  virtual void Created(const Por::View::Unit& object) = 0;
  // Merging the difference into the object's previous state gives its new one. Under
  // Option::kFullObjectNotifications it is the whole new object instead.
  virtual void Changed(const Por::View::Unit& key, const Por::View::Unit& difference) = 0;
  // The object is gone or no longer matches.
  virtual void Deleted(const Por::View::Unit& key) = 0;

  virtual void Created(const Por::Unit& object);
  virtual void Changed(const Por::Unit& key, const Por::Unit& difference);
  virtual void Deleted(const Por::Unit& key);
};

class NullSubscriptionReader : public SubscriptionReader {
 public:
  using SubscriptionReader::Changed;
  using SubscriptionReader::Created;
  using SubscriptionReader::Deleted;

  void Created(const Por::View::Unit&) override {}
  void Changed(const Por::View::Unit&, const Por::View::Unit&) override {}
  void Deleted(const Por::View::Unit&) override {}
};

}  // namespace Dml
