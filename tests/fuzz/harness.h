// What the fuzz targets share. A finding ends the process: a broken requirement, an assertion
// report, an exception that leaves Run, or a sanitizer's report.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>

#include "common/error/error.h"

// Hands one input to Fuzz::Run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace Fuzz {

// Defined by each target.
void Run(std::string_view input);

void Require(bool holds, const char* claim, Common::LineTag where = Common::LineTag::Here());

// Ends the process, showing the error.
[[noreturn]] void FailOn(const Common::Error& error);

// False when the action throws a Common::Error, which must have one of the codes.
bool Succeeds(const auto& action, std::initializer_list<Common::ErrorCode> refusals) {
  try {
    action();
    return true;
  } catch (const Common::Error& error) {
    if (std::ranges::count(refusals, error.GetCode()) == 0) FailOn(error);
    return false;
  }
}

inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Takes the first line, and its line feed, off the input.
std::string_view TakeLine(std::string_view& input);

}  // namespace Fuzz
