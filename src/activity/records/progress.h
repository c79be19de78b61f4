// What an activity's "Progress" may hold. The unit's "Is" traits tell which.
//
// A record follows the rule of the unit it is bound to: any thread may read it while none changes
// it.
#pragma once

#include "por/object/data_class.h"

namespace Duv::History::Plain {

struct ActivityProgress : Por::DataClass<ActivityProgress> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

// "Current" out of "Total". Its units also claim to be a "Core::Progress".
struct CoreProgress : Por::DataClass<CoreProgress, ActivityProgress> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

// Of work that has no total.
struct InfiniteProgress : Por::DataClass<InfiniteProgress, ActivityProgress> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

// Adds item and byte counters, the speed and the times.
struct ExtendedActivityProgress : Por::DataClass<ExtendedActivityProgress, CoreProgress> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

}  // namespace Duv::History::Plain
