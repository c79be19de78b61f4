#include "common/diagnostics/backtrace.h"

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <boost/core/demangle.hpp>

namespace Common {
namespace {

// `symbol` has the C library's form "module(name+offset) [address]".
void FormatFrame(char (&line)[4096], const std::string& symbol) {
  const std::size_t open = symbol.rfind('(');
  const std::size_t close = symbol.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) {
    std::snprintf(line, sizeof line, "%-40s", symbol.c_str());
    return;
  }
  const std::string inside = symbol.substr(open + 1, close - open - 1);
  const std::size_t plus = inside.rfind('+');
  const bool hasOffset = plus != std::string::npos;
  std::snprintf(line, sizeof line, "%-30s ( %-40s  %c %-6s) %s", symbol.substr(0, open).c_str(),
                boost::core::demangle(inside.substr(0, plus).c_str()).c_str(),
                hasOffset ? '+' : ' ', hasOffset ? inside.c_str() + plus + 1 : "",
                symbol.c_str() + close + 1);
}

}  // namespace

bool PrintBacktrace(std::uint32_t maxFrames,
                    const std::function<bool(std::uint32_t index, const char* line)>& onFrame) {
  std::vector<void*> addresses(maxFrames);
  const int count = backtrace(addresses.data(), static_cast<int>(maxFrames));
  if (count <= 0) return false;
  const std::unique_ptr<char*[], decltype(&std::free)> symbols(
      backtrace_symbols(addresses.data(), count), &std::free);
  if (!symbols) return false;

  char line[4096];
  for (int index = 0; index < count; ++index) {
    FormatFrame(line, symbols[index]);
    if (!onFrame(index, line)) return false;
  }
  return true;
}

}  // namespace Common
