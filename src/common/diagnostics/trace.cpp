#include "common/diagnostics/trace.h"

#include <atomic>
#include <set>

#include "common/diagnostics/assert.h"
#include "common/text/strings.h"
#include "common/text/utf8.h"

namespace Common {
namespace {

constinit std::atomic<int> threshold = kLogInfo;

class CompositeTraceLogic final : public TraceLogic {
 public:
  void Add(TraceLogic* sink) { sinks_.insert(sink); }
  void Remove(TraceLogic* sink) { sinks_.erase(sink); }
  bool IsEmpty() const { return sinks_.empty(); }

  void TraceMessage(TraceContext context, int level, std::uint32_t facility, std::uint32_t code,
                    const char16_t* text) override {
    Dispatch(level,
             [&](TraceLogic& sink) { sink.TraceMessage(context, level, facility, code, text); });
  }

  void TraceExtendedMessage(TraceContext context, int level, std::uint32_t facility,
                            std::uint32_t code, const char16_t* text, std::uint64_t wideValue,
                            std::uint32_t value) override {
    Dispatch(level, [&](TraceLogic& sink) {
      sink.TraceExtendedMessage(context, level, facility, code, text, wideValue, value);
    });
  }

  void TraceError(TraceContext context, int level, const Error& error) override {
    Dispatch(level, [&](TraceLogic& sink) { sink.TraceError(context, level, error); });
  }

  bool IgnoresLevelFilter() const override { return false; }

 private:
  void Dispatch(int level, const auto& deliver) const {
    for (TraceLogic* sink : sinks_) {
      if (sink->IgnoresLevelFilter() || level >= threshold) deliver(*sink);
    }
  }

  std::set<TraceLogic*> sinks_;
};

// Exists while there is a sink. A plain pointer, so that sinks with static storage can unregister
// in any order of destruction.
constinit CompositeTraceLogic* composite = nullptr;

[[maybe_unused]] const bool kAssertionsAreTraced = (SetAssertTraceHook(TraceMessage), true);

}  // namespace

void TraceLogic::TraceMessage(int level, std::uint32_t facility, std::uint32_t code,
                              const char16_t* text) {
  TraceMessage(TraceContext{}, level, facility, code, text);
}

void TraceLogic::TraceExtendedMessage(int level, std::uint32_t facility, std::uint32_t code,
                                      const char16_t* text, std::uint64_t wideValue,
                                      std::uint32_t value) {
  TraceExtendedMessage(TraceContext{}, level, facility, code, text, wideValue, value);
}

void TraceLogic::TraceError(int level, const Error& error) {
  TraceError(TraceContext{}, level, error);
}

void RegisterTraceLogic(TraceLogic* sink) {
  if (composite == nullptr) composite = new CompositeTraceLogic;
  composite->Add(sink);
}

void UnregisterTraceLogic(TraceLogic* sink) {
  if (composite == nullptr) return;
  composite->Remove(sink);
  if (composite->IsEmpty()) delete std::exchange(composite, nullptr);
}

void SetTraceLevel(int level) { threshold = level; }

void Trace(int level, const Error& error) { TraceWithContext({}, level, error); }

void TraceWithContext(TraceContext context, int level, const Error& error) {
  if (composite != nullptr) composite->TraceError(context, level, error);
}

void TraceMessage(int level, std::uint32_t facility, std::uint32_t code, const char16_t* text) {
  TraceMessageWithContext({}, level, facility, code, text);
}

void TraceMessage(int level, std::uint32_t facility, std::uint32_t code, const char* text) {
  TraceMessage(level, facility, code, text != nullptr ? WidenToString(text).c_str() : nullptr);
}

void TraceMessageWithContext(TraceContext context, int level, std::uint32_t facility,
                             std::uint32_t code, const char16_t* text) {
  if (composite == nullptr) return;
  if (text == nullptr) return composite->TraceMessage(context, level, facility, code, text);
  composite->TraceMessage(context, level, facility, code, EscapeForLog(StringView(text)).c_str());
}

}  // namespace Common
