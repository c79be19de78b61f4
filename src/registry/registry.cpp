#include "registry/registry.h"

#include <unistd.h>

#include <cstdlib>

#include "common/system/process.h"
#include "common/system/user_info.h"
#include "file/file_name.h"
#include "file/posix/posix_dir.h"
#include "registry/handles_impl.h"
#include "registry/items/dir_item.h"
#include "registry/items/standard_tree.h"
#include "registry/messages.h"

namespace Common::Registry {
namespace {

constexpr char16_t kMachineDirectory[] = u"/etc/Brenvik";
constexpr char16_t kSuffix[] = u".config";

const char16_t* GetRootName(RootKey root) {
  switch (root) {
    case HKEY_CLASSES_ROOT:
      return u"HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER:
      return u"HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE:
      return u"HKEY_LOCAL_MACHINE";
    case HKEY_USERS:
      return u"HKEY_USERS";
  }
  return nullptr;
}

String GetUserDirectory(const String& product) {
  UserInfo user;
  const String home = File::ConvertFileNameToString(
      UserInfoCache::Lookup(getuid(), user) ? user.homeDirectory : ViewOf(std::getenv("HOME")));
  return home.empty() ? kMachineDirectory : home + u"/." + product;
}

StandardTree BuildStandardRegistryTree(const String& product) {
  const String machine = kMachineDirectory;
  const String software = GetRootName(HKEY_LOCAL_MACHINE) + String(u"\\Software\\");
  const std::pair<String, StorageLocation> mappings[] = {
      {software + product, {machine, u"", kSuffix}},
      {software + u"Policies\\" + product, {machine + u"/Policies", u"", kSuffix}},
      {GetRootName(HKEY_CLASSES_ROOT), {machine + u"/ClassesRoot", u"", kSuffix}},
      {GetRootName(HKEY_USERS), {machine + u"/Users", u"", kSuffix}},
      {GetRootName(HKEY_CURRENT_USER), {GetUserDirectory(product), u".hkcu_", kSuffix}},
  };
  StandardTree tree(u"root");
  for (const auto& [path, location] : mappings) AddStorageMapping(tree, path, location);
  return tree;
}

Error DoCreateRegistry(std::unique_ptr<RegKey>& key, RootKey root,
                       std::unique_ptr<File::rio_dir> rootDir, StandardTree tree) {
  const char16_t* const rootName = GetRootName(root);
  if (!rootDir || rootName == nullptr) return {kRootUnavailable, RootUnavailableKey};
  auto item = MakeRootItem(std::move(tree), MakeCommonDirItemFab(std::move(rootDir)));
  return MakeKeyHandle(std::make_shared<Node>(u"root", nullptr, std::move(item)))
      ->OpenSubkey(rootName, key);
}

template <typename Type>
Error ReadTypedValue(RootKey root, const String& keyPath, const String& valueName, Type& out) {
  RegValue::Data data;
  if (Error error = OpenValue(root, keyPath.c_str(), valueName.c_str(), data); error.IsFailure()) {
    return error;
  }
  if (!std::holds_alternative<Type>(data)) return {kValueTypeMismatch, ValueTypeMismatchKey};
  out = std::get<Type>(std::move(data));
  return {};
}

}  // namespace

Error OpenRootKey(RootKey root, std::unique_ptr<RegKey>& key) {
  const String product(Localized(ProductNameKey));
  if (product.empty()) return {kRootUnavailable, RootUnavailableKey};
  const auto current = File::OpenCurrentDirectory();
  auto rootDir = current->OpenDir(SystemPath(u"/"));
  if (current->Bad()) return current->TakeError();
  return DoCreateRegistry(key, root, std::move(rootDir), BuildStandardRegistryTree(product));
}

Error OpenKey(RootKey root, const char16_t* path, std::unique_ptr<RegKey>& key) {
  std::unique_ptr<RegKey> rootKey;
  const Error error = OpenRootKey(root, rootKey);
  return error.IsFailure() ? error : rootKey->OpenSubkey(path, key);
}

Error CreateKey(RootKey root, const char16_t* path, std::unique_ptr<RegKey>& key) {
  std::unique_ptr<RegKey> rootKey;
  const Error error = OpenRootKey(root, rootKey);
  return error.IsFailure() ? error : rootKey->CreateSubkey(path, key);
}

Error OpenValueIterator(RootKey root, const char16_t* keyPath,
                        std::unique_ptr<RegKey::ValueIterator>& iterator) {
  std::unique_ptr<RegKey> key;
  Error error = OpenKey(root, keyPath, key);
  if (error.IsSuccess()) iterator = key->GetValueIterator();
  return error;
}

Error OpenValue(RootKey root, const char16_t* keyPath, const char16_t* valueName,
                RegValue::Data& data) {
  std::unique_ptr<RegKey> key;
  std::unique_ptr<RegValue> value;
  Error error = OpenKey(root, keyPath, key);
  if (error.IsSuccess()) error = key->OpenValue(valueName, value);
  return error.IsFailure() ? error : value->GetValue(data);
}

Error CreateValue(RootKey root, const char16_t* keyPath, const char16_t* valueName,
                  const RegValue::Data& data) {
  std::unique_ptr<RegKey> key;
  std::unique_ptr<RegValue> value;
  Error error = CreateKey(root, keyPath, key);
  if (error.IsSuccess()) error = key->CreateValue(valueName, value);
  if (error.IsSuccess()) error = value->SetValue(data);
  return error.IsFailure() ? error : key->Flush();
}

Error DeleteValue(RootKey root, const char16_t* keyPath, const char16_t* valueName) {
  std::unique_ptr<RegKey> key;
  Error error = OpenKey(root, keyPath, key);
  if (error.IsSuccess()) error = key->DeleteValue(valueName);
  if (error.GetCode() == kKeyNotFound || error.GetCode() == kValueNotFound) return {};
  return error.IsFailure() ? error : key->Flush();
}

Error RegistryReadValue(RootKey root, const String& keyPath, const String& valueName, String& out) {
  return ReadTypedValue(root, keyPath, valueName, out);
}

Error RegistryReadValue(RootKey root, const String& keyPath, const String& valueName,
                        std::uint32_t& out) {
  return ReadTypedValue(root, keyPath, valueName, out);
}

}  // namespace Common::Registry
