// The data classes of the service's stored settings.
//
// A record follows the rule of the unit it is bound to: any thread may read it while none changes
// it.
#pragma once

#include "por/object/data_class.h"

namespace Configuration {

// The base of every option record. It has no fields.
struct Option : Por::DataClass<Option> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct OptionSet : Por::DataClass<OptionSet> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

struct Filter : Por::DataClass<Filter> {
  using DataClass::DataClass;
  static const Schema kSchema;
};

}  // namespace Configuration
