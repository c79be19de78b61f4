#include "por/model/type_mismatch.h"

#include "common/diagnostics/backtrace.h"
#include "common/diagnostics/trace.h"
#include "por/messages.h"
#include "por/model/module_error.h"

namespace Por::Util::Detail {
namespace {

constexpr std::uint32_t kMaxLoggedFrames = 32;
constexpr char kMakeTypeMismatchError[] = "Por::Util::Detail::MakeTypeMismatchError";

void TraceLine(const Common::String& line) {
  Common::TraceMessage(Common::kLogInfo, 0, 0, line.c_str());
}

}  // namespace

void LogStack(const char* source) {
  TraceLine(FormatMessage(u"Stack logging from '{0}'", source));
  Common::PrintBacktrace(kMaxLoggedFrames, [](std::uint32_t index, const char* line) {
    TraceLine(FormatMessage(u"Stack frame {0}: '{1}'", index, Common::ViewOf(line)));
    return true;
  });
}

Common::Error MakeTypeMismatchError() {
  LogStack(kMakeTypeMismatchError);
  return MakeModuleError(kTypeMismatch, UnexpectedKindKey);
}

Common::Error MakeTypeMismatchError(Kind expected, Kind actual) {
  LogStack(kMakeTypeMismatchError);
  return MakeModuleError(kTypeMismatch, FormatMessage(TypeMismatchKey, GetValueTypeName(expected),
                                                      GetValueTypeName(actual)));
}

Common::Error MakePropertyTypeMismatchError(const Title& property, Kind expected, Kind actual) {
  LogStack("Por::Util::Detail::MakePropertyTypeMismatchError");
  return MakeModuleError(kTypeMismatch,
                         FormatMessage(PropertyTypeMismatchKey, property.GetText(),
                                       GetValueTypeName(expected), GetValueTypeName(actual)));
}

void ThrowTypeMismatch() { throw ModuleError(MakeTypeMismatchError()); }

void ThrowTypeMismatch(Kind expected, Kind actual) {
  throw ModuleError(MakeTypeMismatchError(expected, actual));
}

}  // namespace Por::Util::Detail
