#include "location/volume_name.h"

#include <optional>
#include <utility>

#include "common/text/numbers.h"

namespace Corvanta::Archive {
namespace {

using Common::StringView;

constexpr std::pair<StringView, VolumeKind> kKindSuffixes[] = {{u"_full", VolumeKind::Full},
                                                               {u"_diff", VolumeKind::Differential},
                                                               {u"_inc", VolumeKind::Incremental}};

// Takes `tag` and a number off the end of the text. After a tag, something must be left.
std::optional<std::uint32_t> TakeNumber(StringView& text, StringView tag) {
  const StringView front = WithoutTrailingDigits(text);
  std::uint64_t number = 0;
  if (!Common::StringToUInt64(number, text.substr(front.size()), 10) || !front.ends_with(tag) ||
      front.size() == tag.size()) {
    return std::nullopt;
  }
  text = front.substr(0, front.size() - tag.size());
  return static_cast<std::uint32_t>(number);
}

}  // namespace

VolumeNameParser VolumeNameParser::Create(StringView fileName) {
  const StringView stem = StemOf(fileName);
  VolumeNameParser name;
  if (!name.ParseV2(stem)) name.ParseV1(stem);
  if (stem.size() < fileName.size()) name.extension_ = fileName.substr(stem.size() + 1);
  return name;
}

bool VolumeNameParser::ParseV2(StringView stem) {
  TakeNumber(stem, u"-");
  const auto v = TakeNumber(stem, u"_v");
  const auto s = TakeNumber(stem, u"_s");
  const auto b = TakeNumber(stem, u"_b");
  if (!s || !b) return false;
  for (const auto& [suffix, kind] : kKindSuffixes) {
    if (!stem.ends_with(suffix)) continue;
    isV2_ = true;
    archiveName_ = stem.substr(0, stem.size() - suffix.size());
    kind_ = kind;
    bNumber_ = *b;
    sNumber_ = *s;
    vNumber_ = v.value_or(1);
    return true;
  }
  return false;
}

void VolumeNameParser::ParseV1(StringView stem) {
  archiveName_ = stem;
  TakeNumber(stem, u"");
  if (!stem.ends_with(u')')) return;
  stem.remove_suffix(1);
  if (TakeNumber(stem, u"(")) archiveName_ = stem;
}

StringView StemOf(StringView fileName) { return fileName.substr(0, fileName.rfind(u'.')); }

StringView WithoutTrailingDigits(StringView text) {
  return text.substr(0, text.find_last_not_of(u"0123456789") + 1);
}

}  // namespace Corvanta::Archive
