#include "common/dynamic_caster.h"

#include <string_view>

namespace Common {

void* DynamicCasterImpl::Cast(const char* typeName) {
  if (typeName == nullptr) return nullptr;
  const auto found = interfaces_.find(std::string_view(typeName));
  return found == interfaces_.end() ? nullptr : found->second;
}

}  // namespace Common
