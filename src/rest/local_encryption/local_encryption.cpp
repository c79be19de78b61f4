#include "rest/local_encryption/local_encryption.h"

#include "common/text/format_message.h"
#include "json/strict.h"
#include "rest/errors.h"
#include "rest/handler.h"
#include "rest/local_encryption/validate_password.h"
#include "runtime/profile/system_profile.h"

namespace ZqmRestApi {
namespace {

using Common::LineTag;

constexpr auto kSecretKind = AccessManagement::SecretKind::ArchivePassword;
constexpr char16_t kSecretName[] = u"_any_archive_";

AccessManagement::Facade::SystemProfile GetSystemProfile(const Runtime::ServiceHolder& services) {
  return AccessManagement::Facade::SystemProfile(
      AccessManagement::Facade::GetProfileServices(services));
}

void SetAnyArchivePasswordToSystemProfile(const Common::String& password,
                                          const Runtime::ServiceHolder& services) {
  GetSystemProfile(services).SetSecret(LineTag::Here(),
                                       {kSecretName, kSecretKind, {.Password = password}}, {});
}

Common::Error ExtractPassword(const Http::Request& request, Common::String& password) {
  Json::Value body;
  try {
    body = Http::ReadJsonBody(request, {Json::objectValue});
  } catch (const Common::Error& error) {
    return error;
  }

  Json::Value member;
  body.removeMember("password", &member);
  const std::string text = member.isString() ? StrictJson::AsString(member) : "";
  if (text.empty()) {
    return {Http::kBadRequest,
            Common::FormatMessage("Unexpected request: {0}", StrictJson::WriteStyled(body))};
  }
  if (!Common::ConvertUtf8ToUtf16(password, text)) {
    return {kPasswordNotUtf8, "Failed to convert password from UTF-8 format"};
  }
  return {};
}

// The password stays as it was received; the rules judge its normalised form.
struct JudgedPassword {
  Common::String text;
  PasswordWeaknesses weaknesses;
};

Common::Error JudgePassword(const Http::Request& request, JudgedPassword& password) {
  Common::String normalized;
  Common::Error error = ExtractPassword(request, password.text);
  if (error.IsSuccess()) error = NormalizeUnicode(password.text, normalized);
  if (error.IsSuccess()) password.weaknesses = GetPasswordWeaknesses(normalized);
  return error;
}

Json::Value WeaknessesToJson(const PasswordWeaknesses& weaknesses) {
  Json::Value names(Json::arrayValue);
  for (const PasswordWeakness weakness : weaknesses) names.append(ToStdString(weakness));
  return names;
}

ResponsePtr RefuseWeakPassword(const char* failure, const PasswordWeaknesses& weaknesses) {
  Json::Value document =
      Http::ErrorToJson(WrapFailure(failure, {kPasswordInvalid, "Encryption password is invalid"}));
  document["context"]["weaknesses"] = WeaknessesToJson(weaknesses);
  return Http::MakeJsonResponse(Http::Status::kBadRequest, document);
}

// Answers 400 when the request holds no password, and otherwise what `use` makes of it.
ResponsePtr AnswerForPassword(const Http::Request& request, const char* failure, const auto& use,
                              LineTag where = LineTag::Here()) {
  JudgedPassword password;
  if (const Common::Error error = JudgePassword(request, password); error.IsFailure()) {
    return Http::MakeErrorResponseWithStatus(Http::Status::kBadRequest,
                                             WrapFailure(failure, error, where));
  }
  return AnswerOrWrapFailure(
      failure, [&] { return use(password); }, where);
}

}  // namespace

ResponsePtr GetIsEncryptionPasswordSet(RequestPtr, const Runtime::ServiceHolder& services) {
  return AnswerOrWrapFailure("ZqmRestApi::GetIsEncryptionPasswordSet fail", [&] {
    Common::Credentials unused;
    Json::Value answer;
    answer["is_password_set"] =
        GetSystemProfile(services).GetSecret(LineTag::Here(), kSecretKind, kSecretName, unused);
    return Http::MakeJsonResponse(Http::Status::kOk, answer);
  });
}

ResponsePtr SetEncryptionPassword(RequestPtr request, const Runtime::ServiceHolder& services) {
  static constexpr char kFailure[] = "ZqmRestApi::SetEncryptionPassword fail";
  return AnswerForPassword(*request, kFailure, [&](const JudgedPassword& password) {
    if (!IsPasswordValid(password.weaknesses))
      return RefuseWeakPassword(kFailure, password.weaknesses);
    SetAnyArchivePasswordToSystemProfile(password.text, services);
    return MakeSuccessResponse();
  });
}

ResponsePtr DeleteEncryptionPassword(RequestPtr, const Runtime::ServiceHolder& services) {
  return AnswerOrWrapFailure("ZqmRestApi::DeleteEncryptionPassword fail", [&] {
    GetSystemProfile(services).DeleteSecret(LineTag::Here(), kSecretKind, kSecretName, {});
    return MakeSuccessResponse();
  });
}

ResponsePtr ValidateEncryptionPassword(RequestPtr request, const Runtime::ServiceHolder&) {
  constexpr char kFailure[] = "ZqmRestApi::ValidateEncryptionPassword fail";
  return AnswerForPassword(*request, kFailure, [](const JudgedPassword& password) {
    Json::Value verdict;
    verdict["weaknesses"] = WeaknessesToJson(password.weaknesses);
    verdict["complexity"] = ToStdString(GetPasswordComplexity(password.weaknesses));
    verdict["is_password_valid"] = IsPasswordValid(password.weaknesses);
    return Http::MakeJsonResponse(Http::Status::kOk, verdict);
  });
}

}  // namespace ZqmRestApi
