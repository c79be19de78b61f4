// The record that accompanies every call of a serializer or deserializer.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace Serialization {

// The two types of a meta-information entry.
inline constexpr char kStringValue[] = "StringValue";
inline constexpr char kNilValue[] = "NilValue";

// One trait that a type gives to its serialised form. The texts are static and UTF-8.
struct MetaInfoTrait {
  const char* Name = nullptr;
  const char* Type = nullptr;   // kStringValue or kNilValue.
  const char* Value = nullptr;  // Of a kStringValue entry; null stands for the empty text.

  friend bool operator==(const MetaInfoTrait& left, const MetaInfoTrait& right);
};

// A type builds its list once and shares it among all records that describe the type.
using MetaInfoList = std::shared_ptr<const std::vector<MetaInfoTrait>>;
MetaInfoList MakeMetaInfo(std::initializer_list<MetaInfoTrait> traits);

// Describes one subject (a structure) or one value. Every member has a default, so that most
// records give the name alone: {"Name"}.
struct SubjectInfo {
  std::string Name;           // A field name, one of the names below, or empty.
  std::uint64_t Version = 0;  // Of the subject's type; 0 for none.
  MetaInfoList MetaInfo{};
  MetaInfoList AdditionalMetaInfo{};  // Treated like MetaInfo, after it.

  // Carried along for the client and never interpreted.
  std::uint8_t Flag = 0;
  std::uint32_t Word = 0;
  std::uint64_t Data = 0;

  // Compares the name and the two lists only.
  friend bool operator==(const SubjectInfo& left, const SubjectInfo& right);
};

// The name of the top level. It is not part of the result.
inline constexpr char kRootSubject[] = "Root";

// The structural names. A field that bears one of them is written but cannot be read back.
inline constexpr char kVectorSubject[] = "vector";
inline constexpr char kMapSubject[] = "map";
inline constexpr char kMultimapSubject[] = "multimap";
inline constexpr char kSetSubject[] = "set";
inline constexpr char kListSubject[] = "list";
inline constexpr char kItemSubject[] = "item";
inline constexpr char kSharedPtrSubject[] = "shared_ptr";
inline constexpr char kAutoPtrSubject[] = "auto_ptr";
inline constexpr char kRawPtrSubject[] = "raw_ptr";
inline constexpr char kPtrValueSubject[] = "ptr_value";
inline constexpr char kPtrMarkSubject[] = "ptr_mark";
inline constexpr char kClassIdSubject[] = "ClassID";
inline constexpr char kObjectSubject[] = "Object";
inline constexpr char kOptionalTypeSubject[] = "optional_type";
inline constexpr char kOptionalSubject[] = "optional";
inline constexpr char kCheckedTypeSubject[] = "checked_type";
inline constexpr char kIsNullSubject[] = "is_null";
inline constexpr char kIsInitSubject[] = "is_init";
inline constexpr char kValueSubject[] = "value";

// The record under which a container's elements are read: there is another element as long as the
// reader's current subject equals it.
inline SubjectInfo MakeItemSubject() { return {.Name = kItemSubject, .Flag = 1}; }

// A binary value shared by reference.
struct SharedBlob {
  std::shared_ptr<unsigned char[]> Bytes;
  std::uint64_t Size = 0;
};

}  // namespace Serialization
