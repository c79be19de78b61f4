// Credentials as the two string fields "UserName" and "Password".
#pragma once

#include "common/credentials.h"
#include "por/serialize/serializer.h"

namespace Serialization {

// For the subject around the fields.
const MetaInfoList& GetCredentialsMetaInfo();

Serializer& SerializeCredentials(Serializer& writer, const Common::Credentials& credentials);
// When the password cannot be read, the user name has been replaced already.
Deserializer& DeserializeCredentials(Deserializer& reader, Common::Credentials& credentials);

}  // namespace Serialization
