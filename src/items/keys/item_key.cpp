#include "items/keys/item_key.h"

#include <algorithm>
#include <string_view>

namespace Dori::Gxt {
namespace {

constexpr std::size_t kGuidLength = 36;
constexpr std::size_t kValueOffset = kGuidLength + 2;  // Behind "#", the GUID and "{".

// The length of the part of a value that is the same in its encoded form.
std::size_t PlainLength(std::string_view value) {
  return std::min(value.find_first_of("#{}"), value.size());
}

std::string EncodeTagValue(std::string_view value) {
  std::string encoded(value.substr(0, PlainLength(value)));
  for (const char byte : value.substr(encoded.size())) encoded.append(2, byte);
  return encoded;
}

std::string DecodeTagValue(std::string_view encoded) {
  std::string value(encoded.substr(0, PlainLength(encoded)));
  for (std::size_t at = value.size(); at < encoded.size(); at += 2) value += encoded[at];
  return value;
}

// The first occurrence that is not one of a doubled pair.
std::size_t FindTagDelimiter(std::string_view text, char delimiter, std::size_t start) {
  std::size_t at = text.find(delimiter, start);
  while (at < text.size() - 1 && text[at + 1] == delimiter) at = text.find(delimiter, at + 2);
  return at;
}

// One tag inside a key's text, which only SetTag writes and which is therefore well-formed.
class Entry {
 public:
  // At the end of the text, the entry is empty.
  Entry(std::string_view tags, std::size_t offset) : tags_(tags), offset_(offset) {
    if (offset < tags.size())
      size_ = FindTagDelimiter(tags, '}', offset + kValueOffset) + 1 - offset;
  }

  bool Exists() const { return size_ != 0; }
  bool Is(std::string_view guid) const { return Exists() && Guid() == guid; }
  std::size_t Offset() const { return offset_; }
  std::size_t Size() const { return size_; }
  Entry Next() const { return {tags_, offset_ + size_}; }

  std::string_view Guid() const { return tags_.substr(offset_ + 1, kGuidLength); }
  ItemKeyTag Tag() const {
    return {Common::ParseGuidOrNull(std::string(Guid())),
            DecodeTagValue(tags_.substr(offset_ + kValueOffset, size_ - kValueOffset - 1))};
  }

 private:
  std::string_view tags_;
  std::size_t offset_;
  std::size_t size_ = 0;
};

// The entry of that GUID, or the one before which it belongs.
Entry LowerBound(std::string_view tags, std::string_view guid) {
  Entry entry(tags, 0);
  while (entry.Exists() && entry.Guid() < guid) entry = entry.Next();
  return entry;
}

}  // namespace

bool ItemKey::SetTag(const ItemKeyTag& tag) {
  const std::string guid = Common::GuidToString(tag.GetID());
  const Entry entry = LowerBound(tags_, guid);
  if (entry.Is(guid)) return false;
  tags_.insert(entry.Offset(), '#' + guid + '{' + EncodeTagValue(tag.GetValue()) + '}');
  return true;
}

bool ItemKey::GetTag(const Common::Guid& id, ItemKeyTag& out) const {
  const std::string guid = Common::GuidToString(id);
  const Entry entry = LowerBound(tags_, guid);
  if (!entry.Is(guid)) return false;
  out = entry.Tag();
  return true;
}

bool ItemKey::RemoveTag(const Common::Guid& id) {
  const std::string guid = Common::GuidToString(id);
  const Entry entry = LowerBound(tags_, guid);
  if (!entry.Is(guid)) return false;
  tags_.erase(entry.Offset(), entry.Size());
  return true;
}

void ItemKey::ForEachTag(ItemKeyTagConsumer& consumer) const {
  Entry entry(tags_, 0);
  while (entry.Exists() && !consumer.Process(entry.Tag())) entry = entry.Next();
}

}  // namespace Dori::Gxt
