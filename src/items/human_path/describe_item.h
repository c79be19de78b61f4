// Names an item for people, such as "volume" and "Disk 1/root". The item types say how, through the
// settings listed in key_readers.h.
#pragma once

#include "items/tree/hierarchy.h"

namespace Dori::Human {

struct Description {
  Common::String protocol;  // The route type under which the path is to be read.
  Common::String path;
};

class DescriptionConsumer : Common::NonCopyable {
 public:
  virtual ~DescriptionConsumer() = default;
  // True accepts the description, and no further one is sought.
  virtual bool Consume(const Description& description) = 0;
};

// Offers the paths of one responsibility after another, those of each by descending priority. The
// last is that of the route type "root", whose paths start below the context's "FixedHumanRoot" or
// else below the hierarchy's root. It is no failure when none is accepted; the first search that
// fails ends the job.
//
// The consumer is called on any thread, one call at a time. It and the hierarchy must outlive the
// job.
std::shared_ptr<Async::Job> DescribeItem(const Gxt::Hierarchy& hierarchy, const Gxt::ItemKey& key,
                                         const Gxt::Context& context, DescriptionConsumer& consumer,
                                         Async::ActionHandler& handler);

}  // namespace Dori::Human
