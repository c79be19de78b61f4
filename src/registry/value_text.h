// How a value's data is spelled in a key file.
#pragma once

#include "registry/handles.h"

namespace Common::Registry {

StringView GetTypeTag(const RegValue::Data& data);

// The data's text in double quotes.
String Serialize(const RegValue::Data& data);

// Takes the text between the outermost quotes, or all of it when there are not two. Fails with
// kUnknownValueType or kBadValue and then leaves `data` alone.
Error Deserialize(StringView typeTag, StringView text, RegValue::Data& data);

}  // namespace Common::Registry
