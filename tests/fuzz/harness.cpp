#include "tests/fuzz/harness.h"

#include <cstdlib>
#include <iostream>

#include "common/diagnostics/assert.h"
#include "common/text/utf8.h"
#include "host/platform/logging.h"

namespace Fuzz {
namespace {

// The assertions by which the code tells of odd input before it goes on in a defined way.
constexpr std::string_view kReportsOfOddInput[] = {
    "pos != Common::String::npos",     // A removable volume's path has no folder.
    "!provider.ProviderName.empty()",  // An online location names no provider.
    "known entry type",                // A restore stream has a type of another platform.
};

void OnAssertion(int, std::uint32_t, std::uint32_t, const char* text) {
  const std::string_view report = text;
  for (const std::string_view expected : kReportsOfOddInput) {
    if (report.find(expected) != report.npos) return;
  }
  std::cerr << report << '\n';
  std::abort();
}

bool SetUp() {
  setenv("BRENVIK_SAFE_ASSERT", "event", /*overwrite=*/1);
  Common::SetAssertTraceHook(OnAssertion);
  Host::SetLogSink([](int, std::string_view) {});
  return true;
}

}  // namespace

void Require(bool holds, const char* claim, Common::LineTag where) {
  if (holds) return;
  std::cerr << where.file << ':' << where.line << ": not true: " << claim << '\n';
  std::abort();
}

void FailOn(const Common::Error& error) {
  std::cerr << "unexpected error:\n";
  for (Common::Error record = error; record.IsFailure(); record = record.GetCause()) {
    std::cerr << "  0x" << std::hex << static_cast<std::uint32_t>(record.GetCode()) << ' '
              << Common::ConvertToUtf8(record.GetText()) << '\n';
  }
  std::abort();
}

std::string_view TakeLine(std::string_view& input) {
  const std::string_view line = input.substr(0, input.find('\n'));
  input.remove_prefix(std::min(line.size() + 1, input.size()));
  return line;
}

}  // namespace Fuzz

int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  [[maybe_unused]] static const bool ready = Fuzz::SetUp();
  Fuzz::Succeeds([&] { Fuzz::Run({reinterpret_cast<const char*>(data), size}); }, {});
  return 0;
}
