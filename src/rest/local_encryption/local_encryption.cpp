#include "rest/local_encryption/local_encryption.h"

#include "common/text/format_message.h"
#include "json/strict.h"
#include "rest/errors.h"
#include "rest/handler.h"
#include "rest/local_encryption/validate_password.h"

namespace ZqmRestApi {
namespace {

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

}  // namespace

ResponsePtr ValidateEncryptionPassword(RequestPtr request, const Runtime::ServiceHolder&) {
  constexpr char kFailure[] = "ZqmRestApi::ValidateEncryptionPassword fail";
  JudgedPassword password;
  if (const Common::Error error = JudgePassword(*request, password); error.IsFailure()) {
    return Http::MakeErrorResponseWithStatus(Http::Status::kBadRequest,
                                             WrapFailure(kFailure, error));
  }
  return AnswerOrWrapFailure(kFailure, [&] {
    Json::Value verdict;
    verdict["weaknesses"] = WeaknessesToJson(password.weaknesses);
    verdict["complexity"] = ToStdString(GetPasswordComplexity(password.weaknesses));
    verdict["is_password_valid"] = IsPasswordValid(password.weaknesses);
    return Http::MakeJsonResponse(Http::Status::kOk, verdict);
  });
}

}  // namespace ZqmRestApi
