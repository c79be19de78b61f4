#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "common/error/error_code.h"
#include "common/error/line_tag.h"
#include "common/text/message_key.h"
#include "common/text/string.h"

namespace Common {

class ErrorRecord;

// The field under which every record made here names the module that made it.
inline constexpr std::string_view kModuleField = "$module";

// The text argument of an error's constructor. It refers to the caller's text and owns nothing.
//
// A narrow text is widened byte by byte. Convert UTF-8 that may hold more than ASCII first.
// Used only on the thread that makes the error.
class ErrorText {
 public:
  ErrorText() = default;
  ErrorText(std::nullptr_t) {}
  ErrorText(const char* text) : narrow_(ViewOf(text)) {}
  ErrorText(const std::string& text) : narrow_(text) {}
  ErrorText(std::string_view text) : narrow_(text) {}
  ErrorText(const char16_t* text) : wide_(ViewOf(text)) {}
  ErrorText(const String& text) : wide_(text) {}
  ErrorText(const MessageKey& key) : ErrorText(GetLocalizedText(key)) {}

  // At most one of the two is not empty.
  std::string_view Narrow() const { return narrow_; }
  StringView Wide() const { return wide_; }

 private:
  std::string_view narrow_;
  StringView wide_;
};

// A named argument of an error: a number, a narrow text or a UTF-16 text. Owns nothing; the record
// takes a copy. The name must not hold a comma.
struct ErrorField {
  template <std::integral Number>
  ErrorField(std::string_view fieldName, Number number)
      : name(fieldName), value(static_cast<std::int64_t>(number)) {}
  ErrorField(std::string_view fieldName, std::string_view text) : name(fieldName), value(text) {}
  ErrorField(std::string_view fieldName, StringView text) : name(fieldName), value(text) {}

  std::string_view name;
  std::variant<std::int64_t, std::string_view, StringView> value;
};

// The name of a function as a record keeps it: "Apply" for "Apply<Kind, Value>", "LogError" for
// "void Http::{anonymous}::LogError(const Http::Request&)". A name without template arguments or a
// signature is its own result; another lives as long as the module.
const char* PlainFunctionName(const char* function) noexcept;

// What each kind of record answers for itself. Returned texts live as long as the record.
class ErrorRecordOps {
 public:
  // Frees the record, but not its cause.
  virtual void Destroy() noexcept = 0;
  // A copy with one reference and no cause; null when memory is exhausted.
  virtual ErrorRecord* Clone() const noexcept = 0;
  virtual String GetText() const = 0;
  // 0 when there is no numeric field of that name.
  virtual std::int64_t GetNumber(std::string_view name) const = 0;
  // Null when there is no narrow field of that name.
  virtual const char* GetString(std::string_view name) const = 0;
  // Null when there is no UTF-16 field of that name.
  virtual const char16_t* GetWideString(std::string_view name) const = 0;
  // The names joined by commas, such as "path,$module".
  virtual const char* GetFieldNames() const = 0;

 protected:
  ~ErrorRecordOps() = default;
};

// One link of an error chain. Reference-counted, and never changed once it is shared.
// Only Common::Error manages references and causes.
// Any thread may read a shared record and take or drop a reference to it.
class ErrorRecord : public ErrorRecordOps {
 public:
  // The makers return a record of one allocation with one reference, or the out-of-memory record.
  // Create lists "$module" after the fields and keeps the plain name of the function;
  // CreateVerbatim, for records that are read back, keeps the given fields and names only.
  static ErrorRecord* Create(ErrorCode code, ErrorText text, std::span<const ErrorField> fields,
                             LineTag where) noexcept;
  static ErrorRecord* CreateVerbatim(ErrorCode code, ErrorText text,
                                     std::span<const ErrorField> fields, LineTag where) noexcept;
  // A new reference to the static record that stands in when an allocation fails.
  static ErrorRecord* OutOfMemory() noexcept;

  ErrorCode GetCode() const { return code_; }
  const LineTag& GetLineTag() const { return where_; }
  const ErrorRecord* GetCause() const { return cause_; }

 protected:
  // Starts with one reference.
  constexpr ErrorRecord(ErrorCode code, LineTag where) : code_(code), where_(where) {}
  ~ErrorRecord() = default;

  // For a kind that owns the texts which its location points at.
  void SetLineTag(LineTag where) { where_ = where; }

 private:
  friend class Error;

  static ErrorRecord* AddReference(ErrorRecord* record) noexcept {
    if (record != nullptr) record->references_.fetch_add(1, std::memory_order_relaxed);
    return record;
  }
  static void ReleaseChain(ErrorRecord* record) noexcept;

  std::atomic<std::uint64_t> references_ = 1;
  ErrorCode code_;
  ErrorRecord* cause_ = nullptr;
  LineTag where_;
};

}  // namespace Common
