#include "agent/configuration/credentials_record.h"

#include "por/serialize/fields.h"

namespace Serialization {
namespace {

constexpr char kUserName[] = "UserName";
constexpr char kPassword[] = "Password";

}  // namespace

const MetaInfoList& GetCredentialsMetaInfo() {
  static const MetaInfoList list = MakeMetaInfo({{"Is", kStringValue, "Common::Credentials"}});
  return list;
}

Serializer& SerializeCredentials(Serializer& writer, const Common::Credentials& credentials) {
  WriteField(writer, {kUserName}, credentials.UserName);
  WriteField(writer, {kPassword}, credentials.Password);
  return writer;
}

Deserializer& DeserializeCredentials(Deserializer& reader, Common::Credentials& credentials) {
  reader.ReadValue({kUserName}, credentials.UserName);
  reader.ReadValue({kPassword}, credentials.Password);
  return reader;
}

}  // namespace Serialization
