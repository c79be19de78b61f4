#include "por/handle/path_utils.h"

#include <algorithm>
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

// A component as a name to look up. A plain one (no escapes, short, and ASCII where it is UTF-16)
// is only copied into the buffer, which the name then points at.
class ComponentName {
 public:
  template <typename Text>
  explicit ComponentName(Text component) {
    const bool plain =
        component.size() < sizeof buffer_ && std::ranges::none_of(component, [](auto c) {
          using Unit = std::make_unsigned_t<decltype(c)>;
          return c == '&' || c == '\0' || static_cast<Unit>(c) >= 0x80;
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

  char buffer_[128];
  Title name_;
};

template <typename AnyUnit, typename Text>
AnyUnit* FindChild(AnyUnit& unit, Text component) {
  if (auto* composite = AsComposite(unit)) {
    auto* property = FindProperty(*composite, ComponentName(component).Get());
    return property != nullptr ? &property->GetValue() : nullptr;
  }
  std::uint64_t index = 0;
  if constexpr (std::is_same_v<Text, StringView>) {
    if (!Common::StringToUInt64(index, component, 10)) return nullptr;
  } else if (!Common::StringToUInt64(index, Common::ToUtf16String(component), 10)) {
    return nullptr;
  }
  return ReadArrayElement(unit, index);
}

template <typename Text>
const View::Unit* FindTraitValue(const View::Unit& unit, Text component) {
  return &GetUniqueTraitByName(unit, ComponentName(component).Get());
}
template <typename Text>
Construction::Unit* FindTraitValue(Construction::Unit&, Text) {
  return nullptr;
}

template <typename AnyUnit, typename Text>
AnyUnit* FollowPath(Text path, AnyUnit* unit) {
  while (unit != nullptr && !path.empty()) {
    const bool isTrait = path.front() == '^';
    if (IsPathSeparator(path.front())) path.remove_prefix(1);
    if (path.empty()) break;
    const Text component = path.substr(0, ComponentLength(path));
    unit = isTrait ? FindTraitValue(*unit, component) : FindChild(*unit, component);
    path.remove_prefix(component.size());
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
