// Errors as text for the log.
#pragma once

#include <string>
#include <string_view>

#include "common/error/error.h"

namespace Common {

// Every record of the chain with its code, text, location and fields, on several lines.
String FormatErrorChain(const Error& error);

// The lines of the error's first record, labelled as the head of a chain or as a cause.
String FormatErrorRecord(const Error& record, bool isHead);

// The line of one field of the error's first record.
String FormatErrorField(std::string_view name, const Error& record);

// Starts every line but the first with "| ".
String IndentContinuationLines(StringView text);

// "0x<tag>, <file>:<line>, <function>", without the parts that the location lacks.
std::string FormatLineTag(const LineTag& where);

}  // namespace Common
