#include "por/handle/path_utils.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/text/format_message.h"
#include "common/text/numbers.h"
#include "por/handle/messages.h"
#include "por/model/module_error.h"
#include "por/ops/arrays.h"
#include "por/ops/copy.h"
#include "por/ops/properties.h"
#include "por/ops/traits.h"

namespace Por::Util {
namespace {

using Common::String;
using Common::StringView;

constexpr StringView kSeparators = u".^";
constexpr std::size_t kNone = StringView::npos;

constexpr struct {
  StringView plain;
  StringView escaped;
} kEscapes[] = {{u".", u"&d;"}, {u"^", u"&r;"}};

// The length of the component with which the text begins. Its first character never ends it.
template <typename Text>
std::size_t ComponentLength(Text text) {
  for (std::size_t at = 1; at < text.size(); ++at) {
    if (!IsPathSeparator(text[at])) continue;
    if (at + 1 == text.size() || text[at + 1] != text[at]) return at;
    ++at;
  }
  return text.size();
}

// The position of the separator before the last component, or kNone.
std::size_t FindLastSeparator(StringView text) {
  for (;;) {
    const std::size_t at = text.find_last_of(kSeparators);
    if (at == kNone || at == 0 || text[at - 1] != text[at]) return at;
    text = text.substr(0, at - 1);
  }
}

// A plain name costs no conversion: it is looked up from a copy in a buffer, which the title points
// at.
constexpr std::size_t kPlainNameBuffer = kPlainNameSize + 1;

// Whether each ASCII character may be in a plain name.
constexpr auto kPlainAscii = [] {
  std::array<bool, 0x80> plain{};
  for (char c = 0; c < 0x7F; ++c) plain[static_cast<unsigned char>(c)] = IsPlainNameChar(c);
  plain[0x7F] = IsPlainNameChar('\x7F');
  return plain;
}();

// The length of the plain name with which the text begins, copied with its NUL into the buffer, up
// to a single separator or the end; kNone where the component is not plain or holds a doubled
// separator. So the component is read once.
template <typename Text>
std::size_t CopyPlainName(Text text, char (&buffer)[kPlainNameBuffer]) {
  const std::size_t limit = std::min(text.size(), kPlainNameBuffer);
  std::size_t at = 0;
  for (; at < limit; ++at) {
    const auto c = static_cast<std::make_unsigned_t<typename Text::value_type>>(text[at]);
    if (c >= kPlainAscii.size() || !kPlainAscii[c]) break;
    buffer[at] = static_cast<char>(c);
  }
  if (at == 0 || at == kPlainNameBuffer) return kNone;
  if (at < text.size()) {
    const auto c = text[at];
    if (!IsPathSeparator(c) || (at + 1 < text.size() && text[at + 1] == c)) return kNone;
  }
  buffer[at] = '\0';
  return at;
}

// A component as a name to look up, plain or not.
class ComponentName {
 public:
  template <typename Text>
  explicit ComponentName(Text component) {
    // A separator within is part of the name, as where it is doubled.
    const bool plain =
        component.size() < sizeof buffer_ && std::ranges::all_of(component, [](auto c) {
          return IsPathSeparator(c) || IsPlainNameChar(c);
        });
    if (!plain) {
      name_ = MakeNameFromPathComponent(Widen(component));
      return;
    }
    std::ranges::transform(component, buffer_, [](auto c) { return static_cast<char>(c); });
    buffer_[component.size()] = '\0';
    name_ = Title::Borrow(buffer_);
  }
  ComponentName(const ComponentName&) = delete;
  ComponentName& operator=(const ComponentName&) = delete;

  const Title& Get() const { return name_; }

 private:
  static StringView Widen(StringView text) { return text; }
  static String Widen(std::string_view text) { return Common::ToUtf16String(text); }

  char buffer_[kPlainNameBuffer];
  Title name_;
};

template <typename AnyUnit, typename Text>
AnyUnit* FindElement(AnyUnit& unit, Text component) {
  std::uint64_t index = 0;
  if constexpr (std::is_same_v<Text, StringView>) {
    if (!Common::StringToUInt64(index, component, 10)) return nullptr;
  } else if (!Common::StringToUInt64(index, Common::ToUtf16String(component), 10)) {
    return nullptr;
  }
  return ReadArrayElement(unit, index);
}

template <typename AnyUnit, typename Text>
AnyUnit* FindChild(AnyUnit& unit, const Title& name, Text component) {
  if (auto* composite = AsComposite(unit)) {
    auto* property = FindProperty(*composite, name);
    return property != nullptr ? &property->GetValue() : nullptr;
  }
  return FindElement(unit, component);
}

const View::Unit* FindTraitValue(const View::Unit& unit, const Title& name) {
  return &GetUniqueTraitByName(unit, name);
}
Construction::Unit* FindTraitValue(Construction::Unit&, const Title&) { return nullptr; }

template <typename AnyUnit, typename Text>
AnyUnit* FindComponent(AnyUnit& unit, bool isTrait, const Title& name, Text component) {
  return isTrait ? FindTraitValue(unit, name) : FindChild(unit, name, component);
}

template <typename AnyUnit, typename Text>
AnyUnit* FollowPath(Text path, AnyUnit* unit) {
  char plain[kPlainNameBuffer];
  while (unit != nullptr && !path.empty()) {
    const bool isTrait = path.front() == '^';
    if (IsPathSeparator(path.front())) path.remove_prefix(1);
    if (path.empty()) break;
    std::size_t length = CopyPlainName(path, plain);
    if (length != kNone) {
      unit = FindComponent(*unit, isTrait, Title::Borrow(plain), path.substr(0, length));
    } else {
      length = ComponentLength(path);
      const Text component = path.substr(0, length);
      unit = FindComponent(*unit, isTrait, ComponentName(component).Get(), component);
    }
    path.remove_prefix(length);
  }
  return unit;
}

// Takes the next name of a storing path off `rest`, which begins with its ".".
Title AdvanceAndUnescape(StringView& rest, StringView path) {
  rest.remove_prefix(1);
  if (rest.empty()) {
    throw MakeModuleError(kInvalidAccess, Common::FormatMessage(PathEndsWithDotKey, path));
  }
  const StringView component = rest.substr(0, rest.find(u'.'));
  rest.remove_prefix(component.size());
  return MakeNameFromPathComponent(component);
}

// Finds out where a store goes without changing anything, so that the store is one last step.
class PutUnitInLocationEx final : public PathWalker {
 public:
  PutUnitInLocationEx(Construction::Unit& root, StringView path) : parent_(&root), path_(path) {}

  void OnRoot() override {}

  void OnProperty(const Title& name) override {
    if (pending_ != Title() && !EnterPending()) {
      const String reason = Common::FormatMessage(u"Path {0} contains non composite unit '{1}'",
                                                  path_, name.GetText());
      throw Common::Error(kInvalidAccess, Common::FormatMessage(UnitNotStoredKey, reason));
    }
    pending_ = name;
  }

  void Put(Construction::UnitPtr unit, const Construction::UnitFactory& factory) {
    for (; !missing_.empty(); missing_.pop_back()) {
      Construction::UnitPtr composite = factory.CreateComposite();
      AddProperty(*composite, pending_, std::move(unit), factory);
      unit = std::move(composite);
      pending_ = missing_.back();
    }
    AddProperty(*parent_, pending_, std::move(unit), factory);
  }

 private:
  // False when the pending name holds something other than a composite.
  bool EnterPending() {
    auto* property = missing_.empty() ? FindPropertyValue(*parent_, pending_) : nullptr;
    if (property == nullptr) {
      missing_.push_back(pending_);
      return true;
    }
    parent_ = &property->GetValue();
    return IsComposite(*parent_);
  }

  Construction::Unit* parent_;  // The deepest unit on the path that exists.
  StringView path_;
  std::vector<Title> missing_;  // The composites still to be made below it.
  Title pending_;
};

// The composite that holds the unit at the path, with the unit's name; null when there is no unit.
Construction::Unit* FindOwner(Construction::Unit& root, StringView path, Title& name) {
  if (FindUnit(path, &root) == nullptr) return nullptr;
  String ownerPath(path);
  name = SplitLastPathComponent(ownerPath);
  if (name == Title()) return nullptr;
  return &CheckBranchValidity(FindUnit(ownerPath, &root), ownerPath);
}

// An element cannot be replaced: an index beyond its array throws kIndexOutOfRange, any other
// kTypeMismatch.
void RefuseArrayElement(Construction::Unit& root, StringView path) {
  Title name;
  if (Construction::Unit* owner = FindOwner(root, path, name)) AccessComposite(*owner);
}

}  // namespace

void ReplaceAll(String& text, StringView from, StringView to) {
  if (from.empty()) return;
  // Replacing in place would move the rest of the text once for each occurrence.
  String result;
  StringView rest = text;
  for (std::size_t at = rest.find(from); at != kNone; at = rest.find(from)) {
    result.append(rest.substr(0, at)).append(to);
    rest.remove_prefix(at + from.size());
  }
  text = std::move(result.append(rest));
}

String EscapePathComponent(String name) {
  if (std::ranges::none_of(name, IsPathSeparator)) return name;
  for (const auto& escape : kEscapes) ReplaceAll(name, escape.plain, escape.escaped);
  return name;
}

void UnescapePathComponent(String& component) {
  for (const auto& escape : kEscapes) ReplaceAll(component, escape.escaped, escape.plain);
}

Title MakeNameFromPathComponent(StringView component) {
  if (component.find(u'&') == kNone) return Title(component);
  String name(component);
  UnescapePathComponent(name);
  return Title(name);
}

String MakePropertyPath(const Title& name) { return JoinPropertyPath({}, name); }

String JoinPropertyPath(String path, const Title& name) {
  AppendPropertyToPath(path, name);
  return path;
}

void AppendPropertyToPath(String& path, const Title& name) {
  path += u'.';
  path += EscapePathComponent(name.ToString());
}

String MakeSubPath(StringView fragment) { return String(u".").append(fragment); }

Title SplitLastPathComponent(String& path) {
  StringView text = path;
  if (!text.empty() && IsPathSeparator(text.back())) text.remove_suffix(1);
  if (text.empty()) return {};
  const std::size_t separator = FindLastSeparator(text);
  Title name = MakeNameFromPathComponent(separator == kNone ? text : text.substr(separator + 1));
  path.resize(separator == kNone ? 0 : separator);
  return name;
}

const View::Unit* FindUnit(StringView path, const View::Unit* root) {
  return FollowPath(path, root);
}

const View::Unit* FindUnit(std::string_view path, const View::Unit* root) {
  return FollowPath(path, root);
}

void PathFinder::Kept::Keep(std::string_view path, const View::Unit* found) {
  length = path.copy(text.data(), text.size());
  unit = found;
}

const View::Unit* PathFinder::Find(const FixedPath& path) {
  const std::string_view text = path.text_;
  // The last name ends at the NUL of the text.
  const auto lastName = [&](const View::Unit& parent) {
    const char* name = text.data() + path.name_;
    return FindChild(parent, Title::Borrow(name), std::string_view(name));
  };
  if (path.parent_ == 0) {
    return path.name_ != std::string_view::npos ? lastName(*root_) : FindByNameOrPath(text, root_);
  }
  const std::string_view parentPath = text.substr(0, path.parent_);
  if (parentPath.size() > Kept::kSize) return FindByNameOrPath(text, root_);
  if (!parent_.Holds(parentPath)) {
    // The first name of the parent often has no unit, and then is all that is looked for. Each is
    // kept only when it is found without a failure.
    const std::string_view top = parentPath.substr(0, path.top_);
    if (!top_.Holds(top)) top_.Keep(top, FindByNameOrPath(top, root_));
    const std::string_view below = parentPath.substr(top.size());
    parent_.Keep(parentPath, top_.unit == nullptr || below.empty()
                                 ? top_.unit
                                 : FindByNameOrPath(below, top_.unit));
  }
  if (parent_.unit == nullptr) return nullptr;
  if (path.name_ != std::string_view::npos) return lastName(*parent_.unit);
  return FindByNameOrPath(text.substr(path.parent_), parent_.unit);
}

const View::Unit* FindByNameOrPath(std::string_view nameOrPath, const View::Unit* root) {
  if (nameOrPath.empty() || IsPathSeparator(nameOrPath.front()) ||
      std::ranges::none_of(nameOrPath, IsPathSeparator)) {
    return FollowPath(nameOrPath, root);
  }
  const String name = u'.' + EscapePathComponent(Common::ToUtf16String(nameOrPath));
  return FollowPath(StringView(name), root);
}

Construction::Unit* FindUnit(StringView path, Construction::Unit* root) {
  return FollowPath(path, root);
}

bool PathExists(StringView path, const View::Unit* root) { return FindUnit(path, root) != nullptr; }

void WalkPath(StringView path, PathWalker& walker) {
  if (path.empty()) return walker.OnRoot();
  const Common::MessageKey* fault = path.front() != '.'       ? &PathWithoutDotKey
                                    : path.size() < 2         ? &PathTooShortKey
                                    : path.find('^') != kNone ? &PathThroughTraitKey
                                                              : nullptr;
  if (fault != nullptr) throw MakeModuleError(kInvalidAccess, Common::FormatMessage(*fault, path));
  for (StringView rest = path; !rest.empty();) walker.OnProperty(AdvanceAndUnescape(rest, path));
}

std::shared_ptr<Construction::Unit> PutUnitInLocation(std::shared_ptr<Construction::Unit> root,
                                                      Construction::UnitPtr unit, StringView path,
                                                      const Construction::UnitFactory& factory) {
  if (path.empty()) return unit;
  if (root == nullptr) root = factory.CreateComposite();
  if (path.find('^') == kNone) RefuseArrayElement(*root, path);
  PutUnitInLocationEx store(*root, path);
  WalkPath(path, store);
  store.Put(std::move(unit), factory);
  return root;
}

std::shared_ptr<Construction::Unit> PutUnitInLocation(std::shared_ptr<Construction::Unit> root,
                                                      const View::Unit& unit, StringView path,
                                                      const Construction::UnitFactory& factory) {
  return PutUnitInLocation(std::move(root), CopyUnit(unit, factory), path, factory);
}

void RemoveUnitAtPath(Construction::Unit& root, StringView path) {
  Title name;
  if (Construction::Unit* owner = FindOwner(root, path, name)) DeleteProperty(*owner, name);
}

Construction::Unit& CheckBranchValidity(Construction::Unit* unit, StringView path) {
  if (unit == nullptr) {
    throw MakeModuleError(kBranchNotFound, Common::FormatMessage(InvalidBranchKey, path));
  }
  return *unit;
}

}  // namespace Por::Util
