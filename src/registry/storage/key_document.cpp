#include "registry/storage/key_document.h"

#include <algorithm>
#include <map>

namespace Common::Registry {
namespace {

using Xml::XmlElement;

bool HoldSameValue(const XmlElement& a, const XmlElement& b) {
  return GetAttribute(a, kTypeAttribute) == GetAttribute(b, kTypeAttribute) &&
         a.Text.front() == b.Text.front();
}

bool AreSameTree(const XmlElement& a, const XmlElement& b) {
  return a.Name == b.Name && a.Attributes == b.Attributes && a.Text == b.Text &&
         std::ranges::equal(a.Children, b.Children,
                            [](const auto& x, const auto& y) { return AreSameTree(*x, *y); });
}

// The children of one name. Only a file edited by hand has more than one.
struct Namesakes {
  // The last one counts. But a lookup finds the first, and a change to that must not be lost.
  const MergeEntry& Choose() const {
    const bool firstChanged = first.OriginalData != last.OriginalData && first.NewData != nullptr &&
                              !AreSameTree(*first.OriginalData, *first.NewData);
    return firstChanged ? first : last;
  }

  MergeEntry first;
  MergeEntry last;
};

std::map<StringView, Namesakes> CollectChildren(const MergeEntry& key, std::string_view tag) {
  std::map<StringView, Namesakes> children;
  for (const auto version :
       {&MergeEntry::OriginalData, &MergeEntry::NewData, &MergeEntry::OnDiskData}) {
    if (key.*version == nullptr) continue;
    for (const auto& child : (key.*version)->Children) {
      const auto name = child->Attributes.find(kNameAttribute);
      if (child->Name != tag || name == child->Attributes.end()) continue;
      Namesakes& namesakes = children[name->second];
      if (namesakes.first.*version == nullptr) namesakes.first.*version = child.get();
      namesakes.last.*version = child.get();
    }
  }
  return children;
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
  for (const auto& [name, namesakes] : CollectChildren(key, kValueTag)) {
    if (const XmlElement* const chosen = ChooseMergedElement(namesakes.Choose())) {
      XmlElement& value = AddNamedElement(out, kValueTag, name);
      SetAttribute(value, kTypeAttribute, GetAttribute(*chosen, kTypeAttribute));
      value.Text.front() = chosen->Text.front();
    }
  }
  for (const auto& [name, namesakes] : CollectChildren(key, kKeyTag)) {
    const MergeEntry& entry = namesakes.Choose();
    if (ChooseMergedElement(entry) != nullptr) {
      SerializeRegistryTree(entry, AddNamedElement(out, kKeyTag, name));
    }
  }
}

}  // namespace Common::Registry
