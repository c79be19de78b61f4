#include "por/model/kind.h"

#include <iterator>
#include <string>

#include "common/text/utf8.h"

namespace Por::Util {

Common::String GetValueTypeName(Kind kind) {
  static constexpr Common::StringView kNames[] = {
      u"nil",   u"boolean", u"byte",  u"sbyte",  u"word",     u"sword",
      u"dword", u"sdword",  u"qword", u"sqword", u"double",   u"blob",
      u"guid",  u"string",  u"error", u"array",  u"composite"};
  static_assert(std::size(kNames) == static_cast<std::size_t>(Kind::None));

  const auto index = static_cast<std::uint32_t>(kind);
  return index < std::size(kNames) ? Common::String(kNames[index])
                                   : Common::WidenToString(std::to_string(index));
}

}  // namespace Por::Util
