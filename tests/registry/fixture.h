#pragma once

#include <filesystem>
#include <string>

#include <gmock/gmock.h>

#include "common/system/process.h"
#include "common/text/utf8.h"
#include "registry/registry.h"
#include "tests/support/capture.h"
#include "tests/support/errors.h"
#include "tests/support/temp_dir.h"

namespace Common::Registry {

using Data = RegValue::Data;
using Names = std::vector<std::string>;
using Testing::HasCode;
using Testing::ReadFile;
using Testing::WriteFile;

// Key paths here are relative to the product's machine key.
inline String Path(std::string_view key) { return u"Software\\Brenvik\\" + ToUtf16String(key); }

inline std::filesystem::path Stored(std::string_view fileName) {
  return SystemPath("/etc/Brenvik/" + std::string(fileName));
}

inline Error Put(std::string_view key, std::string_view name, const Data& data) {
  return CreateValue(HKEY_LOCAL_MACHINE, Path(key).c_str(), ToUtf16String(name).c_str(), data);
}

inline Error Read(std::string_view key, std::string_view name, Data& data) {
  return OpenValue(HKEY_LOCAL_MACHINE, Path(key).c_str(), ToUtf16String(name).c_str(), data);
}

inline Data Get(std::string_view key, std::string_view name) {
  Data data;
  EXPECT_SUCCESS(Read(key, name, data)) << name;
  return data;
}

inline std::unique_ptr<RegKey> Hold(std::string_view path) {
  std::unique_ptr<RegKey> key;
  CreateKey(HKEY_LOCAL_MACHINE, Path(path).c_str(), key).ThrowIfFailure();
  return key;
}

inline void Set(RegKey& key, std::string_view name, const Data& data) {
  std::unique_ptr<RegValue> value;
  key.CreateValue(ToUtf16String(name).c_str(), value).ThrowIfFailure();
  value->SetValue(data).ThrowIfFailure();
}

template <typename Iterator>
Names List(const Iterator& entries) {
  Names names;
  for (String name; entries->IsValid(); entries->Next()) {
    if (const auto entry = entries->Get(); entry && entry->GetName(name).IsSuccess()) {
      names.push_back(ConvertToUtf8(name));
    }
  }
  return names;
}

}  // namespace Common::Registry
