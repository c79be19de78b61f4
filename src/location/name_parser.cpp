/*
 * Reduces a volume's file name to the name of its archive. BaseName drops the extension and the
 * volume number; Parse then tries its rules in a fixed order and returns at the first that fits.
 * FolderNameParser holds that sequence and asks two virtual methods about lone kind letters and
 * dates, which OnlineNameParser answers differently.
 */
#include "location/name_parser.h"

#include "common/text/strings.h"
#include "location/volume_name.h"

namespace Backup::Impl {
namespace {

using Common::String;
using Common::StringView;
using Corvanta::Archive::StemOf;
using Corvanta::Archive::WithoutTrailingDigits;

constexpr StringView kOldExtension = u".kzr";
constexpr StringView kNewExtension = u".kzrx";
constexpr StringView kKindLetters = u"ADFUadfu";

// In a shape, '#' stands for any digit.
constexpr StringView kTimeStampShape = u"_####_##_##_##_##_##_###";
constexpr StringView kMillisecondsShape = u"###";
constexpr StringView kDateShape = u"##.##.####";

bool EndsWithShape(StringView text, StringView shape) {
  // The length test comes first, as the comparison runs over the whole shape and would read past
  // the start of a shorter text.
  return text.size() >= shape.size() &&
         std::equal(shape.rbegin(), shape.rend(), text.rbegin(), [](char16_t expected, char16_t c) {
           return expected == u'#' ? Common::IsAsciiDigit(c) : c == expected;
         });
}

bool HasExtension(StringView fileName, StringView extension) {
  return Common::EqualsIgnoringAsciiCase(fileName.substr(StemOf(fileName).size()), extension);
}

// The stem without its volume number; empty when the file is no volume.
StringView BaseName(StringView fileName) {
  const StringView stem = StemOf(fileName);
  const StringView front = WithoutTrailingDigits(stem);
  if (!IsArchiveFileName(fileName) || front.empty()) return {};
  // "docs12.kzr" gives "docs", but the new extension needs a hyphen before the number:
  // "docs-2.kzrx" gives "docs" and "docs2.kzrx" stays "docs2".
  if (HasExtension(fileName, kOldExtension)) return front;
  const bool numbered = front.size() < stem.size() && front.size() > 1 && front.ends_with(u'-');
  return numbered ? front.substr(0, front.size() - 1) : stem;
}

class FolderNameParser : public NameParser {
 public:
  String Parse(StringView fileName) const override {
    const StringView base = BaseName(fileName);
    if (base.empty()) return String(fileName);
    if (HasExtension(fileName, kNewExtension)) return String(base);
    if (const auto volume = Corvanta::Archive::VolumeNameParser::Create(fileName); volume.IsV2()) {
      return volume.GetParsedArchiveName();
    }

    if (kKindLetters.find(base.back()) != StringView::npos) {
      const StringView front = base.substr(0, base.size() - 1);
      // With the letter off, the 24 characters of the stamp go too:
      // "docs_2024_01_31_12_30_45_123D" becomes "docs".
      if (EndsWithShape(front, kTimeStampShape)) {
        return String(front.substr(0, front.size() - kTimeStampShape.size()));
      }
      if (!EndsWithShape(front, kMillisecondsShape) && RemovesLoneKindLetter(base.back())) {
        return String(front);
      }
    }
    // BaseName has taken the year of "docs 31.01.2024.kzr" for a volume number, so a dated name
    // returns to its full stem.
    return String(IsDateSuffixed(StemOf(fileName)) ? StemOf(fileName) : base);
  }

  bool RemovesLoneKindLetter(char16_t) const override { return false; }
  bool IsDateSuffixed(StringView name) const override { return EndsWithShape(name, kDateShape); }
};

class OnlineNameParser final : public FolderNameParser {
 public:
  // Only the capital A stays: "docsD" becomes "docs", while "docsA" is kept.
  bool RemovesLoneKindLetter(char16_t letter) const override { return letter != u'A'; }
  bool IsDateSuffixed(StringView) const override { return false; }
};

}  // namespace

bool IsArchiveFileName(StringView text) {
  return HasExtension(text, kOldExtension) || HasExtension(text, kNewExtension);
}

std::unique_ptr<NameParser> CreateFolderNameParser() {
  return std::make_unique<FolderNameParser>();
}

std::unique_ptr<NameParser> CreateOnlineNameParser() {
  return std::make_unique<OnlineNameParser>();
}

}  // namespace Backup::Impl
