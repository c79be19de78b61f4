// Paths that name a unit below a root: "." comes before a property name or an array index, "^"
// before a trait name, and the empty path is the root. Inside a name, "." is written "&d;" and "^"
// is written "&r;".
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

#include "common/non_copyable.h"
#include "common/text/string.h"
#include "por/model/factory.h"

namespace Por::Util {

constexpr bool IsPathSeparator(char32_t c) { return c == '.' || c == '^'; }

// Whether a name that holds the character may be plain: one that a path step looks up as it stands,
// with no conversion. A plain name is ASCII, shorter than 128 bytes, and has no separator, escape
// or NUL.
template <typename Char>
constexpr bool IsPlainNameChar(Char c) {
  return !IsPathSeparator(c) && c != '&' && c != '\0' &&
         static_cast<std::make_unsigned_t<Char>>(c) < 0x80;
}
inline constexpr std::size_t kPlainNameSize = 127;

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
// What ConstUnit::Find(nameOrPath) gives on a handle rooted at the unit: UTF-8 text that begins
// with "." or "^" is a path, any other is one property name, separators and all.
const View::Unit* FindByNameOrPath(std::string_view nameOrPath, const View::Unit* root);
// The same as FindUnit, but null at a trait: trait values cannot be changed.
Construction::Unit* FindUnit(Common::StringView path, Construction::Unit* root);

// A name or path known when the program is built, as a table holds it, taken apart once: where the
// path of its parent ends and where its last name begins, when they are plain. Only a constant
// array, such as a literal, makes one, so the text that it keeps lives as long as the program.
class FixedPath {
 public:
  template <std::size_t kSize>
  consteval FixedPath(const char (&nameOrPath)[kSize])
      : text_(nameOrPath),
        parent_(ParentLength(text_)),
        top_(std::min(text_.find('.', 1), parent_)),
        name_(NameOffset(text_, parent_)) {}

  constexpr std::string_view Text() const { return text_; }

 private:
  friend class PathFinder;

  // Of a path of two or more plain names; else 0.
  static constexpr std::size_t ParentLength(std::string_view path) {
    const bool doubled = std::ranges::adjacent_find(path, [](char a, char b) {
                           return a == '.' && b == '.';
                         }) != path.end();
    if (doubled || path.find_first_of("&^") != std::string_view::npos) return 0;
    const std::size_t last = path.rfind('.');
    const bool nested = path.starts_with('.') && last != 0 && last + 1 < path.size();
    return nested ? last : 0;
  }
  // Of the last name, when it follows that parent or is all of the path, and is plain; else npos.
  static constexpr std::size_t NameOffset(std::string_view path, std::size_t parent) {
    const std::size_t begin = parent != 0 ? parent + 1 : path.starts_with('.') ? 1 : 0;
    const std::string_view last = path.substr(std::min(begin, path.size()));
    const bool plain = !last.empty() && last.size() <= kPlainNameSize &&
                       std::ranges::all_of(last, IsPlainNameChar<char>);
    return plain ? begin : std::string_view::npos;
  }

  std::string_view text_;
  std::size_t parent_;
  std::size_t top_;  // The length of the parent's first name, with its ".".
  std::size_t name_;
};

// Finds fixed paths below one unit as FindByNameOrPath finds them. It keeps the unit of the last
// parent that it found and of that parent's first name, so that the fields of a table that share a
// parent, or lie below a member that is missing, cost one look-up of it together. The tree stays as
// it is while a finder is used; one thread at a time uses it.
class PathFinder {
 public:
  explicit PathFinder(const View::Unit& root) : root_(&root) {}
  PathFinder(const PathFinder&) = delete;
  PathFinder& operator=(const PathFinder&) = delete;

  const View::Unit* Find(const FixedPath& path);

 private:
  // A parent path that was found, as a copy of its text; a longer one is not kept.
  struct Kept {
    static constexpr std::size_t kSize = 96;
    std::array<char, kSize> text;
    std::size_t length = 0;  // 0 for none.
    const View::Unit* unit = nullptr;

    bool Holds(std::string_view path) const {
      return std::string_view(text.data(), length) == path;
    }
    void Keep(std::string_view path, const View::Unit* found);
  };

  const View::Unit* root_;
  Kept parent_;
  Kept top_;
};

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
