#include "common/error/error.h"

#include <cstring>

#include "common/errors.h"
#include "common/text/strings.h"

namespace Common {

constinit const Error SuccessError;

Error::Error(ErrorCode code, ErrorText text, std::initializer_list<ErrorField> fields,
             LineTag where) noexcept
    : head_(code != 0 ? ErrorRecord::Create(code, text, fields, where) : nullptr) {}

Error Error::Adopt(ErrorRecord* record) noexcept {
  Error error;
  error.head_ = record;
  return error;
}

void Error::ThrowErrorCopy() const { throw *this; }

String Error::GetText() const { return head_ != nullptr ? head_->GetText() : String(); }

LineTag Error::GetLineTag() const { return head_ != nullptr ? head_->GetLineTag() : LineTag(); }

Error Error::GetCause() const {
  return Adopt(head_ != nullptr ? ErrorRecord::AddReference(head_->cause_) : nullptr);
}

std::int64_t Error::GetNumber(std::string_view name) const {
  return head_ != nullptr ? head_->GetNumber(name) : 0;
}

const char* Error::GetString(std::string_view name) const {
  return head_ != nullptr ? head_->GetString(name) : nullptr;
}

const char16_t* Error::GetWideString(std::string_view name) const {
  return head_ != nullptr ? head_->GetWideString(name) : nullptr;
}

const char* Error::GetFieldNames() const { return head_ != nullptr ? head_->GetFieldNames() : ""; }

std::vector<std::string_view> Error::ListFieldNames() const {
  const std::string_view names = GetFieldNames();
  return names.empty() ? std::vector<std::string_view>() : Split(names, ',');
}

Error Error::Find(ErrorCode code) const {
  ErrorRecord* record = head_;
  while (record != nullptr && record->GetCode() != code) record = record->cause_;
  return Adopt(ErrorRecord::AddReference(record));
}

void Error::SetReason(const Error& reason) noexcept {
  // Taken first: when the reason holds our head, the head counts as shared and no cycle can form.
  Error cause = reason;
  if (head_ == nullptr) {
    *this = std::move(cause);
    return;
  }
  if (head_->references_.load(std::memory_order_acquire) != 1) {
    ErrorRecord* clone = head_->Clone();
    if (clone == nullptr) return;
    *this = Adopt(clone);
  }
  std::swap(head_->cause_, cause.head_);
}

void Error::AddPosixRecord(int errorNumber, LineTag where) noexcept {
  SetReason(MakePosixError(errorNumber, where));
}

void Error::AddPosixError(int errorNumber) noexcept { AddPosixRecord(errorNumber); }

Error MakePosixError(int errorNumber, LineTag where) noexcept {
  char buffer[256];
  const char* text = strerror_r(errorNumber, buffer, sizeof buffer);
  return Error(kPosixError, text, {{"code", errorNumber}}, where);
}

}  // namespace Common
