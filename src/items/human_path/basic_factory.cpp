#include "items/human_path/basic_factory.h"

#include <algorithm>

#include "items/human_path/path_text.h"

namespace Dori::Human {
namespace {

using Names = std::vector<Common::String>;

class BasicTypeFormat final : public TypeFormat {
 public:
  Common::String Format(const Gxt::ItemType& type) const override {
    const Names names = ReadTypeAlternativeNames(type);
    return names.empty() ? Common::ToUtf16String(type.GetID()) : names.front();
  }
};

class BasicTypeResolver final : public TypeResolvePattern {
 public:
  explicit BasicTypeResolver(Common::String name) : name_(std::move(name)) {}

  bool Match(const Gxt::ItemType& type) const override {
    return std::ranges::count(ReadTypeAlternativeNames(type), name_) != 0;
  }

 private:
  const Common::String name_;
};

class DisplayNamesBasedFormat final : public ItemFormat {
 public:
  Common::String Format(const Gxt::Item& item) const override {
    const Names names = ReadItemAlternativeNames(item);
    return names.empty() || IsGuid(names.front()) ? item.GetDisplayedName() : names.front();
  }

 private:
  static bool IsGuid(const Common::String& name) {
    return Common::IsGuidString(Common::ViewOf(Common::NarrowToBytes(name).c_str()));
  }
};

class AlternativeNamesBasedFormat final : public ItemFormat {
 public:
  Common::String Format(const Gxt::Item& item) const override {
    const Names names = ReadItemAlternativeNames(item);
    return names.empty() ? item.GetPathElement() : names.front();
  }
};

class PatternBase : public ItemResolvePattern {
 public:
  explicit PatternBase(const Common::String& path) : matcher_(CreatePathElementsMatcher(path)) {}

  bool Match(const Gxt::Item& item) final {
    const bool caseSensitive = ReadCaseSensitiveResolveFlag(item).value_or(true);
    return std::ranges::any_of(GetNames(item), [&](const Common::String& name) {
      return matcher_->Match(name, caseSensitive);
    });
  }

  bool IsComplete() const final { return matcher_->IsComplete(); }

 private:
  // In the order in which they are tried.
  virtual Names GetNames(const Gxt::Item& item) const = 0;

  const std::unique_ptr<PathElementsMatcher> matcher_;
};

class DisplayNamesBasedPattern final : public PatternBase {
 public:
  using PatternBase::PatternBase;

 private:
  Names GetNames(const Gxt::Item& item) const override {
    Names names = ReadItemAlternativeNames(item);
    names.insert(names.begin(), item.GetDisplayedName());
    return names;
  }
};

class AlternativeNamesBasedPattern final : public PatternBase {
 public:
  using PatternBase::PatternBase;

 private:
  Names GetNames(const Gxt::Item& item) const override {
    Names names = ReadItemAlternativeNames(item);
    if (names.empty()) names.push_back(item.GetPathElement());
    return names;
  }
};

}  // namespace

std::unique_ptr<TypeResolvePattern> BasicFactory::CreateTypeResolvePattern(
    const Common::String& name) const {
  return std::make_unique<BasicTypeResolver>(name);
}

std::unique_ptr<ItemResolvePattern> BasicFactory::CreateItemResolvePattern(
    const Common::String& path, DisplayNameMode mode) const {
  if (mode.IsOn()) return std::make_unique<DisplayNamesBasedPattern>(path);
  return std::make_unique<AlternativeNamesBasedPattern>(path);
}

std::unique_ptr<TypeFormat> BasicFactory::CreateTypeFormat() const {
  return std::make_unique<BasicTypeFormat>();
}

std::unique_ptr<ItemFormat> BasicFactory::CreateItemFormat(DisplayNameMode mode) const {
  if (mode.IsOn()) return std::make_unique<DisplayNamesBasedFormat>();
  return std::make_unique<AlternativeNamesBasedFormat>();
}

}  // namespace Dori::Human
