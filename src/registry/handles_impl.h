#pragma once

#include "registry/handles.h"
#include "registry/node.h"

namespace Common::Registry {

std::unique_ptr<RegKey> MakeKeyHandle(NodePtr node);

}  // namespace Common::Registry
