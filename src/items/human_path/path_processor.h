#pragma once

#include <cstdint>

#include "common/non_copyable.h"
#include "common/text/string.h"

namespace Dori::Human {

// Called on the thread that makes the paths, within the call.
class PathProcessor : Common::NonCopyable {
 public:
  virtual ~PathProcessor() = default;
  // The greater priority is the better path. True asks for no further ones.
  virtual bool Process(const Common::String& path, std::int32_t priority) = 0;
};

}  // namespace Dori::Human
