#include "runtime/configuration_records.h"

namespace Configuration {

using Por::Kind;

// clang-format off
const Option::Schema Option::kSchema{u"Configuration::Option"};

const OptionSet::Schema OptionSet::kSchema{u"Configuration::OptionSet", {
    {"Values", Kind::Array},
}};

const Filter::Schema Filter::kSchema{u"Configuration::Filter", {
    {"IncludeDomains", Kind::Array},
    {"IncludeClasses", Kind::Array},
}};
// clang-format on

}  // namespace Configuration
