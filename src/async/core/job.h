#pragma once

#include <cstdint>
#include <utility>

#include "common/error/line_tag.h"
#include "common/non_copyable.h"
#include "common/text/message_key.h"

namespace Async {

// What a piece of work is and where it was defined.
struct WorkDescription {
  // "Undefined job".
  WorkDescription();
  explicit WorkDescription(Common::String description,
                           Common::LineTag where = Common::LineTag::Here())
      : tag(where), text(std::move(description)) {}
  explicit WorkDescription(const Common::MessageKey& key,
                           Common::LineTag where = Common::LineTag::Here())
      : tag(where), text(Common::Localized(key)) {}

  Common::LineTag tag;
  Common::String text;
};

class DescriptiveEntity : Common::NonCopyable {
 public:
  virtual ~DescriptiveEntity() = default;
  virtual WorkDescription Describe() const = 0;
};

// The handle of running work. Its holder keeps it until the handler has been called, and may drop
// it from inside that call.
// Cancel and GetId may be called on any thread.
class Job : public DescriptiveEntity {
 public:
  virtual std::uint64_t GetId() const = 0;

  // Asks the work to end early. The handler is still completed exactly once, possibly inside this
  // call, and with kCancelled in the result's chain if the request came in time.
  virtual void Cancel() = 0;
};

// Supplies an id that is never reused and a generic description.
// The id is fixed at construction, so any thread may read it.
class BaseJob : public Job {
 public:
  BaseJob();

  WorkDescription Describe() const override;
  std::uint64_t GetId() const override { return id_; }

 private:
  const std::uint64_t id_;
};

}  // namespace Async
