// The service's settings library. Keys are UTF-8. Thread-safe. Both calls succeeded when they leave
// `error` a success; a key that is not set is a failure.
#pragma once

#include <string>

namespace Common {
class Error;
}

extern "C" {

// What `flag` means is the library's business.
void Settings_Get(const char* key, std::u16string& value, Common::Error& error, bool flag);

void Settings_Set_To_Override(const char* key, const std::u16string& value, Common::Error& error);

}  // extern "C"
