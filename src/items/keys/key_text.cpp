/*
 * Writes an item key as readable text, with each piece escaped and set in apostrophes. The key
 * walks its tags through KeyFormat, which gathers them for FormatItemKey.
 */
#include "items/keys/key_text.h"

#include "common/text/token_parser.h"
#include "common/text/utf8.h"

namespace Dori::Gxt {
namespace {

Common::String Quote(const Common::String& text) { return u"'" + EscapeKeyText(text) + u"'"; }
Common::String Quote(const std::string& text) { return Quote(Common::ToUtf16String(text)); }

class KeyFormat final : public ItemKeyTagConsumer {
 public:
  bool Process(const ItemKeyTag& tag) override {
    if (!tags_.empty()) tags_ += u',';
    tags_ += Quote(Common::GuidToString(tag.GetID())) + u':' + Quote(tag.GetValue());
    return false;
  }

  // Without tags, the leading comma and the braces are left out too.
  Common::String GetText() const { return tags_.empty() ? u"" : u",{" + tags_ + u'}'; }

 private:
  Common::String tags_;
};

}  // namespace

Common::String FormatItemKey(const ItemKey& key) {
  KeyFormat tags;
  key.ForEachTag(tags);
  return u'(' + Quote(key.GetLocalID()) + u',' + Quote(key.GetItemType()) + tags.GetText() + u')';
}

Common::String EscapeKeyText(const Common::String& text) {
  // Backslashes go first. In the other order, those put before apostrophes would be doubled as
  // well: a'b would become a\\'b instead of a\'b.
  return Core::ReplaceTokens(Core::ReplaceTokens(text, u"\\", u"\\\\"), u"'", u"\\'");
}

}  // namespace Dori::Gxt
