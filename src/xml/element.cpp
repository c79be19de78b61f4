#include "xml/element.h"

#include <algorithm>

namespace Xml {

using Common::String;
using Common::StringView;

String GetAttribute(const XmlElement& element, std::string_view name, StringView fallback) {
  const auto found = element.Attributes.find(name);
  return found != element.Attributes.end() ? found->second : String(fallback);
}

void SetAttribute(XmlElement& element, std::string_view name, StringView value) {
  element.Attributes.insert_or_assign(std::string(name), String(value));
}

XmlElement& InsertChild(XmlElement& parent, std::size_t position,
                        std::unique_ptr<XmlElement> child) {
  const auto run = static_cast<std::ptrdiff_t>(position);
  child->Parent = &parent;
  parent.Text.emplace(parent.Text.begin() + run);
  return **parent.Children.insert(parent.Children.begin() + std::max<std::ptrdiff_t>(run - 1, 0),
                                  std::move(child));
}

XmlElement& AppendChild(XmlElement& parent, std::string_view name) {
  return InsertChild(parent, parent.Text.size(), std::make_unique<XmlElement>(name));
}

std::unique_ptr<XmlElement> RemoveChild(XmlElement& parent, const XmlElement* child) {
  const auto found = std::ranges::find(parent.Children, child, &XmlDocument::get);
  if (found == parent.Children.end()) return nullptr;

  // The joined run gets no double space, and no space at either end of the element.
  const auto before = parent.Text.begin() + (found - parent.Children.begin());
  const auto after = before + 1;
  if (before->ends_with(u' ')) {
    if (after->starts_with(u' ') || (after->empty() && after + 1 == parent.Text.end())) {
      before->pop_back();
    }
  } else if (before->empty() && before == parent.Text.begin() && after->starts_with(u' ')) {
    after->erase(0, 1);
  }
  *before += *after;
  parent.Text.erase(after);

  auto removed = std::move(*found);
  parent.Children.erase(found);
  removed->Parent = nullptr;
  return removed;
}

XmlDocument CopyTree(const XmlElement& element) {
  auto copy = std::make_unique<XmlElement>(element.Name);
  for (const auto& child : element.Children) {
    InsertChild(*copy, copy->Text.size(), CopyTree(*child));
  }
  copy->Attributes = element.Attributes;
  copy->Text = element.Text;
  return copy;
}

}  // namespace Xml
