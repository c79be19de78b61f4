// The password with which local archives are encrypted. It reaches no log line and no error text.
#pragma once

#include "http/handler_function.h"

namespace ZqmRestApi {

// Judges {"password": text} without storing it: {"weaknesses", "complexity", "is_password_valid"}.
Http::HandlerFunction ValidateEncryptionPassword;

}  // namespace ZqmRestApi
