// JSON into unit trees.
//
// Plain JSON gives the nearest kinds: nil, boolean, sqword or qword, double, string, array and
// composite. A member name that begins with "." is a path into the composite being built.
// In names and plain strings, U+FFFD stands for what is not UTF-8.
//
// An object with both "__tp" and "__vl" is the typed form of one unit:
//
//   {"__tp": 6, "__vl": 443, "__tr": {"Is": ["Port", "Number"]}}
//
// "__tp" is the number of its Kind; any other number gives nil. In "__vl" the 8- and 16-bit kinds
// keep the low bits, a blob is base64, text that is no GUID is the null GUID, and an error is a
// document for ErrorFromJson. In "__tr" an array stands for several traits of one name.
#pragma once

#include <string_view>

#include "por/handle/unit.h"

namespace Json {
class Value;
}

namespace Por::Util {

// Safe for any document. A value of the wrong JSON type or range throws a std::exception, which is
// no Common::Error. Invalid UTF-8 in a typed string throws Common::kInvalidUtf8; a bad path, bad
// base64 and a tree of more than 1000 levels throw kInvalidAccess.
Unit ConvertJsonToUnit(const Json::Value& value);

// The steps of ConvertJsonToUnit, with its failures. Each result has a root of its own, and the
// depth of 1000 levels counts from it.

// The same as ConvertJsonToUnit.
Unit JsonToUnit(const Json::Value& value);
// The typed form when the object has both "__tp" and "__vl", else its members.
Unit JsonObjectToUnit(const Json::Value& object);
Unit TypedJsonToUnit(const Json::Value& object);
// A composite of the members; null gives an empty one, and any other value that is no object
// throws.
Unit JsonMembersToUnit(const Json::Value& object);
// An array of the elements; a value that is no container gives an empty one, and an object throws.
Unit JsonArrayToUnit(const Json::Value& elements);
// Adds to the unit that `target` addresses one trait for each member of a "__tr" object, or for
// each element of a member that is an array. Traits already there stay.
void JsonTraitsToUnit(Unit target, const Json::Value& traits);
// An error unit; an empty document gives success.
Unit JsonToErrorUnit(const Json::Value& document);

// Standard, padded base64. Throws kInvalidAccess.
Blob DecodeBase64Blob(std::string_view text);

}  // namespace Por::Util
