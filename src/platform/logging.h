// The service's logging library. All functions are thread-safe.
//
// Levels are 1 verbose, 2 information, 3 warning and 4 error. A module tag may be null.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace Common {
class Error;
}

extern "C" {

// A log site. Opaque; filled by Logging_BuildLineTag.
struct Logging_LineTag {
  std::uint64_t opaque[3];
};

// An open section. Opaque; filled by Logging_LogEnterSection.
struct Logging_SectionData {
  std::uint64_t opaque[2];
};

// The library's sink for traces. Each entry receives the table itself first.
struct Logging_Tracer {
  void (*message)(const Logging_Tracer* self, std::uint64_t context, int level,
                  std::uint16_t facility, std::uint16_t code, const char16_t* text);
  void (*extendedMessage)(const Logging_Tracer* self, std::uint64_t context, int level,
                          std::uint16_t facility, std::uint16_t code, const char16_t* text,
                          std::uint64_t wideValue, std::uint32_t value);
  void (*error)(const Logging_Tracer* self, std::uint64_t context, int level,
                const Common::Error& error);
};

// `file` and `function` must outlive the tag.
void Logging_BuildLineTag(Logging_LineTag* tag, const char* file, const char* function,
                          std::uint32_t line);

// True when a line of that module and level would be written.
bool Logging_CheckLevel(const char* module, int level);

[[gnu::format(printf, 3, 0)]] void Logging_LogWithTag(const char* module, int level,
                                                      const char* format, std::va_list arguments,
                                                      Logging_LineTag tag);

// Writes a header line and nests the calling thread's further lines below it.
[[gnu::format(printf, 4, 0)]] void Logging_LogEnterSection(int level, const char* module,
                                                           Logging_SectionData* section,
                                                           const char* format,
                                                           std::va_list arguments,
                                                           Logging_LineTag tag);

// `unwinding` is true when the section is left by an exception.
void Logging_LogLeaveSection(int level, const char* module, Logging_SectionData* section,
                             bool unwinding, Logging_LineTag tag);

// Writes a text that is already formatted.
void Logging_LogBuffer(const char* module, int level, const char* text);

// Never null.
const Logging_Tracer* Logging_GetTracer();

}  // extern "C"
