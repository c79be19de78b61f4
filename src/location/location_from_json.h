#pragma once

#include "por/handle/unit.h"

namespace Json {
class Value;
}

namespace LocationManagement {

// The location reference for {"id", "name", "locator"}; a member that is no text counts as empty.
// Any JSON value but an object gives a handle without a root.
Por::Unit LocationFromJson(const Json::Value& json);

}  // namespace LocationManagement
