// What the serialisation function of a record is made of.
#pragma once

#include <vector>

#include "por/serialize/serializer.h"

namespace Serialization {

// A value of one of the types of WriteValue.
template <typename T>
void WriteField(Serializer& writer, const SubjectInfo& field, const T& value) {
  const ContextValueScope context(writer);
  writer.WriteValue(field, value);
}

// Writes such values as the content of the current subject.
template <typename T>
void WriteVector(Serializer& writer, const std::vector<T>& values) {
  const SubjectScope container(writer, {kVectorSubject});
  for (const T& value : values) WriteField(writer, {kItemSubject}, value);
}

// Replaces `values` by the vector in the current subject. `read(item, value)` reads one element
// under the subject `item`. After a failure, `values` holds the elements so far.
template <typename T, typename Read>
void ReadVector(Deserializer& reader, std::vector<T>& values, Read read) {
  const ReadSubjectScope container(reader, {kVectorSubject});
  values.clear();
  const SubjectInfo item = MakeItemSubject();
  while (reader.GetCurrentSubject() == item) read(item, values.emplace_back());
}

// For elements of one of the types of ReadValue.
template <typename T>
void ReadVector(Deserializer& reader, std::vector<T>& values) {
  ReadVector(reader, values,
             [&reader](const SubjectInfo& item, T& value) { reader.ReadValue(item, value); });
}

}  // namespace Serialization
