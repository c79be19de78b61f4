#include "registry/storage/key_document.h"

#include <map>

namespace Common::Registry {
namespace {

using Xml::XmlElement;

std::map<StringView, MergeEntry> CollectChildren(const MergeEntry& key, std::string_view tag) {
  std::map<StringView, MergeEntry> children;
  for (const auto version :
       {&MergeEntry::OriginalData, &MergeEntry::NewData, &MergeEntry::OnDiskData}) {
    if (key.*version == nullptr) continue;
    for (const auto& child : (key.*version)->Children) {
      const auto name = child->Attributes.find(kNameAttribute);
      if (child->Name == tag && name != child->Attributes.end()) {
        children[name->second].*version = child.get();
      }
    }
  }
  return children;
}

bool HoldSameValue(const XmlElement& a, const XmlElement& b) {
  return GetAttribute(a, kTypeAttribute) == GetAttribute(b, kTypeAttribute) &&
         a.Text.front() == b.Text.front();
}

// Null when the entry is dropped.
const XmlElement* ChooseMergedElement(const MergeEntry& entry) {
  const auto [original, ours, onDisk] = entry;
  if (original == nullptr) return ours != nullptr ? ours : onDisk;
  if (ours == nullptr || onDisk == nullptr) return nullptr;
  return HoldSameValue(*ours, *original) ? onDisk : ours;
}

}  // namespace

Xml::XmlDocument NewRegistryDocument(StringView name) {
  auto root = std::make_unique<XmlElement>("registry");
  SetAttribute(*root, kNameAttribute, name);
  return root;
}

XmlElement& AddNamedElement(XmlElement& parent, std::string_view tag, StringView name) {
  XmlElement& element = AppendChild(parent, tag);
  SetAttribute(element, kNameAttribute, name);
  return element;
}

void SerializeRegistryTree(const MergeEntry& key, XmlElement& out) {
  for (const auto& [name, entry] : CollectChildren(key, kValueTag)) {
    if (const XmlElement* const chosen = ChooseMergedElement(entry)) {
      XmlElement& value = AddNamedElement(out, kValueTag, name);
      SetAttribute(value, kTypeAttribute, GetAttribute(*chosen, kTypeAttribute));
      value.Text.front() = chosen->Text.front();
    }
  }
  for (const auto& [name, entry] : CollectChildren(key, kKeyTag)) {
    if (ChooseMergedElement(entry) != nullptr) {
      SerializeRegistryTree(entry, AddNamedElement(out, kKeyTag, name));
    }
  }
}

}  // namespace Common::Registry
