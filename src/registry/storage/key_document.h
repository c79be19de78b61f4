// The document in a key file:
//
//   <registry name="Global">
//     <value name="Port" type="Tdword">"8080"</value>
//     <key name="HttpProxy"> ... </key>
//   </registry>
#pragma once

#include <string_view>

#include "xml/element.h"

namespace Common::Registry {

inline constexpr std::string_view kKeyTag = "key";
inline constexpr std::string_view kValueTag = "value";
inline constexpr std::string_view kNameAttribute = "name";
inline constexpr std::string_view kTypeAttribute = "type";

Xml::XmlDocument NewRegistryDocument(StringView name);

// Appends a key or a value.
Xml::XmlElement& AddNamedElement(Xml::XmlElement& parent, std::string_view tag, StringView name);

// The three versions of one key or value. Each may be absent.
struct MergeEntry {
  const Xml::XmlElement* OriginalData = nullptr;  // As first read.
  const Xml::XmlElement* NewData = nullptr;       // The working copy.
  const Xml::XmlElement* OnDiskData = nullptr;    // As the other writers have left it.
};

// Fills `out` with the key's merged values and then its merged subkeys, each in the case-sensitive
// order of their names. A deletion on either side wins; of two changes to one value, ours does.
// Unknown elements and attributes are dropped.
void SerializeRegistryTree(const MergeEntry& key, Xml::XmlElement& out);

}  // namespace Common::Registry
