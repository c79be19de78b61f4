#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "common/error/error_record.h"

namespace Common {

// The result and exception value of the whole system: a chain of records, of which the head tells
// the failure and each further one the cause of the one before. An empty error is success.
//
//   throw Error(kSymbolMissing, SymbolMissingKey, {{"token", path}}).WithReason(cause);
//
// Copies share the chain and may be used on different threads. Making an error never throws: when
// memory is exhausted the result is the error kOutOfMemory.
class Error {
 public:
  constexpr Error() noexcept = default;

  // Code 0 gives the empty error.
  explicit Error(ErrorCode code, LineTag where = LineTag::Here()) noexcept
      : Error(code, {}, {}, where) {}
  Error(ErrorCode code, ErrorText text, LineTag where = LineTag::Here()) noexcept
      : Error(code, text, {}, where) {}
  Error(ErrorCode code, ErrorText text, std::initializer_list<ErrorField> fields,
        LineTag where = LineTag::Here()) noexcept;

  // Takes over the caller's reference to the record.
  static Error Adopt(ErrorRecord* record) noexcept;

  Error(const Error& other) noexcept : head_(ErrorRecord::AddReference(other.head_)) {}
  Error(Error&& other) noexcept : head_(std::exchange(other.head_, nullptr)) {}
  Error& operator=(const Error& other) noexcept { return *this = Error(other); }
  Error& operator=(Error&& other) noexcept {
    ErrorRecord::ReleaseChain(std::exchange(head_, std::exchange(other.head_, nullptr)));
    return *this;
  }
  ~Error() {
    if (head_ != nullptr) ErrorRecord::ReleaseChain(head_);
  }

  // Defined by the service, which thereby owns this type's identity: an error thrown on either side
  // of the library boundary is caught on the other.
  virtual void DummyVirtualMethod();

  bool IsSuccess() const { return GetCode() == 0; }
  bool IsFailure() const { return !IsSuccess(); }
  void ThrowIfFailure() const {
    if (IsFailure()) ThrowErrorCopy();
  }
  [[noreturn]] void ThrowErrorCopy() const;

  // These ask the head record. The empty error answers 0, null or the empty value.
  ErrorCode GetCode() const { return head_ != nullptr ? head_->GetCode() : ErrorCode(); }
  String GetText() const;
  LineTag GetLineTag() const;
  Error GetCause() const;
  std::int64_t GetNumber(std::string_view name) const;
  const char* GetString(std::string_view name) const;
  const char16_t* GetWideString(std::string_view name) const;
  const char* GetFieldNames() const;
  // GetFieldNames split at its commas. The names live as long as the head record.
  std::vector<std::string_view> ListFieldNames() const;

  // Null for the empty error.
  const ErrorRecord* GetRecord() const { return head_; }

  // The chain from the first record with that code on; empty when there is none.
  Error Find(ErrorCode code) const;
  bool Contains(ErrorCode code) const { return Find(code).head_ != nullptr; }

  // Replaces the head's cause; other copies keep theirs. The empty error becomes the reason.
  void SetReason(const Error& reason) noexcept;
  [[nodiscard]] Error WithReason(const Error& reason) && noexcept {
    SetReason(reason);
    return std::move(*this);
  }

  // SetReason with the record of an errno value.
  void AddPosixRecord(int errorNumber, LineTag where = LineTag::Here()) noexcept;
  void AddPosixError(int errorNumber) noexcept;

 private:
  ErrorRecord* head_ = nullptr;
};

extern const Error SuccessError;

// The error kPosixError with the C library's text and the value in the field "code".
Error MakePosixError(int errorNumber, LineTag where = LineTag::Here()) noexcept;

}  // namespace Common
