#include "http/error_response.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "common/error/error_text.h"
#include "common/errors.h"
#include "common/text/numbers.h"
#include "common/text/utf8.h"
#include "file/errors.h"
#include "http/errors.h"
#include "http/http_format.h"
#include "json/strict.h"

namespace Http {
namespace {

using Common::ErrorCode;
using Common::Facility;

// For the codes that only the service's own file layers raise.
constexpr ErrorCode FileCode(std::uint16_t number) { return {Facility::File, number}; }

// The ways in which the service's components ask for an archive's password.
constexpr std::array kPasswordCodes = {FileCode(0x2F), ErrorCode(Facility::OnlineStorage, 0x01F4),
                                       ErrorCode(Facility::Backup, 0x0016),
                                       ErrorCode(Facility::Archive, 0x0459)};

constexpr std::pair<ErrorCode, const char*> kReasons[] = {
    {File::kNoMoreData, "EndOfTheFileHasBeenReached"},
    {File::kNoSpace, "DiskIsFull"},
    {File::kOutOfResources, "NotEnoughMemoryToCompleteTheOperation"},
    {File::kReadOnlyFileSystem, "FileIsReadOnly"},
    {File::kNotSupported, "OperationIsNotSupported"},
    {File::kCancelled, "OperationIsCanceled"},
    {FileCode(0x10), "DeviceIsBusy"},
    {File::kNotFound, "SpecifiedFileDoesNotExist"},
    {File::kAlreadyExists, "FileFolderAlreadyExists"},
    {File::kAccessDenied, "accessDenied"},
    {FileCode(0x15), "NetworkDisconnected"},
    {FileCode(0x16), "NetworkDisconnectedByTimeout"},
    {File::kLockNotGranted, "FailedToLockTheFile"},
    {FileCode(0x1D), "QuotasAreViolated"},
    {FileCode(0x1E), "DiskIsTooSmall"},
    {FileCode(0x1F), "InvalidUsage"},
    {FileCode(0x21), "UnsupportedFileType"},
    {File::kPathMissing, "SpecifiedFilePathDoesNotExist"},
};

constexpr std::pair<Facility, const char*> kDomains[] = {
    {Facility::File, "FileIO"},
    {Facility::Restore, "EnterpriseDoriRestore"},
};

bool NeedsPassword(const Common::Error& error) {
  return std::ranges::any_of(kPasswordCodes, [&](ErrorCode code) { return error.Contains(code); });
}

const char* ReasonOf(const Common::Error& error) {
  if (NeedsPassword(error)) return "passwordRequired";
  for (Common::Error record = error; record.IsFailure(); record = record.GetCause()) {
    for (const auto& [code, reason] : kReasons) {
      if (code == record.GetCode()) return reason;
    }
  }
  return "UnknownCode";
}

const char* DomainOf(const Common::Error& error) {
  for (const auto& [facility, domain] : kDomains) {
    if (facility == Facility{Common::GetErrorFacility(error.GetCode())}) return domain;
  }
  return "UnknownDomain";
}

enum class Numbers { Empty, Hexadecimal };

Json::Value FieldsToJson(const Common::Error& error, Numbers numbers) {
  Json::Value fields(Json::objectValue);
  for (const std::string_view name : error.ListFieldNames()) {
    Json::Value& field = fields[std::string(name)];
    if (const char16_t* const wide = error.GetWideString(name)) {
      field = Common::ConvertToUtf8(wide);
    } else if (const char* const narrow = error.GetString(name)) {
      field = narrow;
    } else {
      field = numbers == Numbers::Empty ? "" : Common::FormatHexU64(error.GetNumber(name));
    }
  }
  return fields;
}

}  // namespace

std::uint16_t ErrorToHttpStatus(const Common::Error& error) {
  const auto holds = [&error](auto... codes) { return (error.Contains(codes) || ...); };
  // The order of these rules matters; that of the chain does not.
  if (holds(kWrongFormat, kBadRequest)) return Status::kBadRequest;
  if (holds(kNotImplemented)) return Status::kNotImplemented;
  if (holds(kNotFound, File::kNotFound, File::kEntryMissing)) return Status::kNotFound;
  if (holds(File::kAccessDenied) || NeedsPassword(error)) return Status::kBadRequest;
  if (error.GetCode() == File::kCreateFailed && error.GetCause().IsSuccess()) {
    return Status::kBadRequest;
  }
  if (holds(Common::kForeignSystemError, Common::kPosixError)) return Status::kBadRequest;
  if (holds(kConflict)) return Status::kConflict;
  if (holds(kForbidden)) return Status::kForbidden;
  return Status::kInternalServerError;
}

Json::Value ErrorToJson(const Common::Error& error) {
  if (error.IsSuccess()) return {};
  Json::Value document =
      MakeErrorDocument(DomainOf(error), ReasonOf(error), ErrorCodeChainText(error));
  document["origin"] = ErrorRecordToJson(error);
  document["context"] = FieldsToJson(error, Numbers::Hexadecimal);
  if (const Common::String text = error.GetText(); !text.empty()) {
    document["message"] = Common::ConvertToUtf8(text);
  }
  return document;
}

Json::Value ErrorRecordToJson(const Common::Error& error) {
  if (error.IsSuccess()) return {};
  Json::Value record;
  record["text"] = Common::ConvertToUtf8(error.GetText());
  record["linetag"] = Common::FormatLineTag(error.GetLineTag());
  record["module"] = Json::UInt{Common::GetErrorFacility(error.GetCode())};
  record["code"] = Json::UInt{Common::GetErrorCodeNumber(error.GetCode())};
  record["suberror"] = ErrorRecordToJson(error.GetCause());
  record["fields"] = FieldsToJson(error, Numbers::Empty);
  return record;
}

std::string ErrorCodeChainText(const Common::Error& error) {
  char code[sizeof "0x12345678"];
  std::snprintf(code, sizeof code, "0x%08x", std::uint32_t{error.GetCode()});
  const Common::Error cause = error.GetCause();
  return cause.IsSuccess() ? code : code + ('+' + ErrorCodeChainText(cause));
}

Json::Value MakeErrorDocument(const std::string& domain, const std::string& reason,
                              const std::string& serCode) {
  Json::Value document;
  document["domain"] = domain;
  document["reason"] = reason;
  document["serCode"] = serCode;
  return document;
}

std::unique_ptr<Response> MakeErrorResponse(const Common::Error& error) {
  return MakeErrorResponseWithStatus(error.IsSuccess() ? Status::kOk : ErrorToHttpStatus(error),
                                     error);
}

std::unique_ptr<Response> MakeErrorResponseWithStatus(std::uint16_t status,
                                                      const Common::Error& error) {
  return MakeErrorJsonResponse(status, {{kContentTypeHeader, kJsonContentType}}, error);
}

std::unique_ptr<Response> MakeErrorJsonResponse(std::uint16_t status, HeaderMap headers,
                                                const Common::Error& error) {
  return MakeTextResponse(status, StrictJson::WriteCompact(ErrorToJson(error)), std::move(headers));
}

std::unique_ptr<Response> MakeResponseFromRestError(const RestApi::Error& error) {
  return MakeJsonResponse(error.status, error.body);
}

}  // namespace Http
