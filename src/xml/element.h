// The tree of an XML document. One thread uses a tree at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/non_copyable.h"
#include "common/text/string.h"

namespace Xml {

// The readers refuse a document whose elements nest deeper. The root counts as one.
inline constexpr int kMaxDepth = 1000;

struct XmlElement : Common::NonCopyable {
  explicit XmlElement(std::string_view name) : Name(name) {}

  std::string Name;
  std::map<std::string, Common::String, std::less<>> Attributes;
  std::vector<std::unique_ptr<XmlElement>> Children;
  // One run more than there are children: Text[i] stands before child i.
  std::vector<Common::String> Text{1};
  XmlElement* Parent = nullptr;
};

// The root element, or null.
using XmlDocument = std::unique_ptr<XmlElement>;

Common::String GetAttribute(const XmlElement& element, std::string_view name,
                            Common::StringView fallback = {});
void SetAttribute(XmlElement& element, std::string_view name, Common::StringView value);

// Inserts a new empty run at `position`, at most Text.size(), and the child in front of that run;
// at position 0 behind it.
XmlElement& InsertChild(XmlElement& parent, std::size_t position,
                        std::unique_ptr<XmlElement> child);
// A new last child of that name.
XmlElement& AppendChild(XmlElement& parent, std::string_view name);

// Hands the child over and joins the runs around it. Null when it is not the parent's child.
std::unique_ptr<XmlElement> RemoveChild(XmlElement& parent, const XmlElement* child);

XmlDocument CopyTree(const XmlElement& element);

}  // namespace Xml
