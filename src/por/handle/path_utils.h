// Paths that name a unit below a root: "." comes before a property name or an array index, "^"
// before a trait name, and the empty path is the root. Inside a name, "." is written "&d;" and "^"
// is written "&r;".
#pragma once

#include <memory>
#include <string_view>

#include "common/non_copyable.h"
#include "common/text/string.h"
#include "por/model/factory.h"

namespace Por::Util {

constexpr bool IsPathSeparator(char32_t c) { return c == '.' || c == '^'; }

// Inserted text is not searched again.
void ReplaceAll(Common::String& text, Common::StringView from, Common::StringView to);

// A name that already holds "&d;" or "&r;" does not survive the round trip.
Common::String EscapePathComponent(Common::String name);
void UnescapePathComponent(Common::String& component);
Title MakeNameFromPathComponent(Common::StringView component);

Common::String MakePropertyPath(const Title& name);
Common::String JoinPropertyPath(Common::String path, const Title& name);
void AppendPropertyToPath(Common::String& path, const Title& name);
// "." and the fragment, which is not escaped.
Common::String MakeSubPath(Common::StringView fragment);

// Returns the last component and leaves the path of its parent.
Title SplitLastPathComponent(Common::String& path);

// The unit at the path, or null; the root may be null. The first separator may be left out, a
// trailing one is ignored, and two equal ones in a row belong to the name. Throws for an index
// beyond its array and for a trait name that the unit does not carry exactly once.
const View::Unit* FindUnit(Common::StringView path, const View::Unit* root);
// The same for a UTF-8 path. Plain names cost neither a conversion nor an allocation, here and
// above.
const View::Unit* FindUnit(std::string_view path, const View::Unit* root);
// The same, but null at a trait: trait values cannot be changed.
Construction::Unit* FindUnit(Common::StringView path, Construction::Unit* root);

bool PathExists(Common::StringView path, const View::Unit* root);
inline bool PathExists(Common::StringView path, const std::shared_ptr<const View::Unit>& root) {
  return PathExists(path, root.get());
}

// Receives the components of a storing path.
// Called on the thread that walks the path, within WalkPath.
class PathWalker : Common::NonCopyable {
 public:
  virtual ~PathWalker() = default;
  virtual void OnProperty(const Title& name) = 0;
  // The only call for the empty path.
  virtual void OnRoot() = 0;
};

// A storing path is empty or a run of "." and a name; any other throws kInvalidAccess.
void WalkPath(Common::StringView path, PathWalker& walker);

// Stores the unit at the path in place of what is there, making the missing composites and, when
// `root` is null, the root. Returns the root to use from now on: for the empty path that is the
// unit itself. The path must lead through composites only. A failure changes nothing.
std::shared_ptr<Construction::Unit> PutUnitInLocation(std::shared_ptr<Construction::Unit> root,
                                                      Construction::UnitPtr unit,
                                                      Common::StringView path,
                                                      const Construction::UnitFactory& factory);
// Stores a deep copy. The unit may be part of the tree.
std::shared_ptr<Construction::Unit> PutUnitInLocation(std::shared_ptr<Construction::Unit> root,
                                                      const View::Unit& unit,
                                                      Common::StringView path,
                                                      const Construction::UnitFactory& factory);

// Removes the property at the path, if there is one. An array element throws kTypeMismatch.
void RemoveUnitAtPath(Construction::Unit& root, Common::StringView path);

// Throws kBranchNotFound for null.
Construction::Unit& CheckBranchValidity(Construction::Unit* unit, Common::StringView path);

}  // namespace Por::Util
