// The text of a human path. Nothing is escaped, so a name may well hold a separator.
//
//   /home/user       [/, home, user]
//   C:\Users\me      [C:, Users, me]
//   server///share   [server, /, share]
#pragma once

#include <memory>
#include <vector>

#include "common/non_copyable.h"
#include "common/text/string.h"

namespace Dori::Human {

// Names and root elements.
using PathElements = std::vector<Common::String>;

// Stands for the start of a route at a root. It is also what is written between names.
inline constexpr char16_t kRootElement[] = u"/";
// A root element anywhere but at the start of a text.
inline constexpr char16_t kRootJoint[] = u"///";

// Keeps empty pieces, but the empty text has none. The separator must not be empty.
std::vector<Common::String> SplitBySeparator(Common::StringView text,
                                             const Common::String& separator);

// Appends the names between slashes and backslashes.
void SplitPathText(Common::StringView text, PathElements& elements);

PathElements ParsePathElements(Common::StringView text);
Common::String JoinPathElements(const PathElements& elements);

// Consumes the elements of one path from its start.
// Not thread-safe: one thread at a time.
class PathElementsMatcher : Common::NonCopyable {
 public:
  virtual ~PathElementsMatcher() = default;
  // Consumes the next element if the name equals it, or all of them if none has been consumed and
  // the name equals the whole text. False changes nothing.
  virtual bool Match(const Common::String& name, bool caseSensitive) = 0;
  // No element is left.
  virtual bool IsComplete() const = 0;
};

std::unique_ptr<PathElementsMatcher> CreatePathElementsMatcher(const Common::String& text);

}  // namespace Dori::Human
