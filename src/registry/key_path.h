#pragma once

#include "common/text/string.h"

namespace Common::Registry {

// Takes the first name, and the backslash behind it, off the path.
inline StringView TakeFirstName(StringView& path) {
  const StringView name = path.substr(0, path.find(u'\\'));
  path.remove_prefix(name.size() < path.size() ? name.size() + 1 : name.size());
  return name;
}

}  // namespace Common::Registry
