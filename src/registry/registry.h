// Keys and typed values in XML files, shared with other programs.
//
// Each key directly below one of these is a file, which holds all that lies below that key:
//
//   HKEY_LOCAL_MACHINE\Software\Brenvik           /etc/Brenvik/KEY.config
//   HKEY_LOCAL_MACHINE\Software\Policies\Brenvik  /etc/Brenvik/Policies/KEY.config
//   HKEY_CLASSES_ROOT                             /etc/Brenvik/ClassesRoot/KEY.config
//   HKEY_USERS                                    /etc/Brenvik/Users/KEY.config
//   HKEY_CURRENT_USER                             ~/.Brenvik/.hkcu_KEY.config
//
// The directories lie below the system root and are created when first reached, also by a read. A
// file that cannot be read or parsed is an empty key.
//
// All functions are thread-safe. Each call works on a tree of its own and sees what is on disk; a
// file is replaced in one step, merged with what other threads and processes wrote meanwhile.
#pragma once

#include <cstdint>
#include <memory>

#include "registry/errors.h"
#include "registry/handles.h"

namespace Common::Registry {

enum RootKey : std::uint64_t {
  HKEY_CLASSES_ROOT = 0x80000000,
  HKEY_CURRENT_USER = 0x80000001,
  HKEY_LOCAL_MACHINE = 0x80000002,
  HKEY_USERS = 0x80000003,
};

Error OpenRootKey(RootKey root, std::unique_ptr<RegKey>& key);
Error OpenKey(RootKey root, const char16_t* path, std::unique_ptr<RegKey>& key);
Error CreateKey(RootKey root, const char16_t* path, std::unique_ptr<RegKey>& key);
Error OpenValueIterator(RootKey root, const char16_t* keyPath,
                        std::unique_ptr<RegKey::ValueIterator>& iterator);

// Reads the value. An absent one gives kKeyNotFound or kValueNotFound.
Error OpenValue(RootKey root, const char16_t* keyPath, const char16_t* valueName,
                RegValue::Data& data);

// On success the change is on disk. CreateValue creates the missing keys and replaces an existing
// value; DeleteValue of an absent value succeeds.
Error CreateValue(RootKey root, const char16_t* keyPath, const char16_t* valueName,
                  const RegValue::Data& data);
Error DeleteValue(RootKey root, const char16_t* keyPath, const char16_t* valueName);

// OpenValue for a value of one type; another gives kValueTypeMismatch. A failure leaves `out`
// alone.
Error RegistryReadValue(RootKey root, const String& keyPath, const String& valueName, String& out);
Error RegistryReadValue(RootKey root, const String& keyPath, const String& valueName,
                        std::uint32_t& out);

}  // namespace Common::Registry
