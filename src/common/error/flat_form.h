// The byte form in which an error crosses a library boundary or is stored.
//
//   form    0x01, then the records, head first
//   record  u32 code, u64 tag, text, the fields, 0x00
//   field   name, then 'A' and a text, 'W' and a text (UTF-16 once read), or 'N' and an i64
//
// Integers are little-endian; names and texts are UTF-8 and end with 0x00. The location travels in
// the reserved fields "$file", "$func" and "$line".
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/error/buffer.h"
#include "common/error/error.h"

namespace Common {

// Stops at the first write that fails.
void SerializeError(Buffer& buffer, const Error& error);
std::vector<std::uint8_t> SerializeErrorToBytes(const Error& error);

// Never fails: malformed input ends the reading, and the records completed so far are the result.
// Input with no complete record therefore reads as success.
Error DeserializeError(std::span<const std::uint8_t> bytes);

}  // namespace Common
