#pragma once

#include "common/error/error.h"

namespace Json {
class Value;
}

namespace Por::Util {

// The error that a document of this form describes; every member may be missing:
//
//   {"code": 16384001, "text": "...", "suberror": {...},
//    "src": {"tag": "0x1a2b", "file": "...", "func": "...", "line": 7},
//    "fields": {"count": 5, "host": "Anarrow", "path": "Wwide", "name": "wide"},
//    "types": {"name": "W"}}
//
// A text field that "types" does not list begins with its type letter; without one it is named but
// has no value. An empty document, or one without a code, is success.
//
// A member of the wrong type throws a std::exception, and invalid UTF-8 Common::kInvalidUtf8.
Common::Error ErrorFromJson(const Json::Value& document);

}  // namespace Por::Util
