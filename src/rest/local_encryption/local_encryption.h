// The password with which local archives are encrypted. It reaches no log line and no error text.
#pragma once

#include "http/handler_function.h"

namespace ZqmRestApi {

// {"is_password_set"}
Http::HandlerFunction GetIsEncryptionPasswordSet;

// Stores {"password": text} as it is, unless it is too weak: then 400, with the "weaknesses" in the
// error's "context".
Http::HandlerFunction SetEncryptionPassword;

Http::HandlerFunction DeleteEncryptionPassword;

// Judges {"password": text} without storing it: {"weaknesses", "complexity", "is_password_valid"}.
Http::HandlerFunction ValidateEncryptionPassword;

}  // namespace ZqmRestApi
