#include "common/system/process.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/text/strings.h"
#include "common/text/utf8.h"
#include "platform/system_root.h"

namespace Common {
namespace {

constexpr char16_t kRawByteBase = 0xF800;

// The name under which the dynamic loader opened this module.
std::string_view LoadedName() {
  Dl_info info{};
  return dladdr(reinterpret_cast<void*>(&LoadedName), &info) != 0 ? ViewOf(info.dli_fname) : "";
}

}  // namespace

bool IsDebuggerAttached() {
  constexpr std::string_view kLabel = "TracerPid:";
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(kLabel)) return std::atoi(line.c_str() + kLabel.size()) != 0;
  }
  return false;
}

std::string GetModulePath() {
  const std::string_view name = LoadedName();
  std::error_code error;
  if (name.find('/') == std::string_view::npos) {
    return std::filesystem::read_symlink("/proc/self/exe", error);
  }
  std::string path;
  if (!name.starts_with('/')) path = std::filesystem::current_path(error);
  if (!error) NormalizePath(path, name);
  return path;
}

String GetWideModulePath() {
  String path = WidenToString(GetModulePath());
  for (char16_t& unit : path) {
    if (unit >= 0x80) unit += kRawByteBase;
  }
  return path;
}

std::string GetModuleFileName() {
  const std::string path = GetModulePath();
  return path.substr(path.rfind('/') + 1);
}

void NormalizePath(std::string& base, std::string_view path) {
  if (path.starts_with('/')) base = "/";
  for (const std::string_view component : Split(path, '/')) {
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      const std::size_t slash = base.rfind('/');
      base = base.substr(0, slash == 0 || slash == std::string::npos ? 1 : slash);
    } else {
      if (base.size() > 1) base += '/';
      base += component;
    }
  }
}

String GetEnvironmentString(StringView name) {
  String value;
  const bool valid = ConvertUtf8ToUtf16(value, ViewOf(std::getenv(ConvertToUtf8(name).c_str())));
  return valid ? value : String();
}

std::string SystemPath(std::string_view absolutePath) {
  std::string_view root = Platform_GetSystemRoot();
  while (root.ends_with('/')) root.remove_suffix(1);
  return std::string(root).append(absolutePath);
}

String SystemPath(StringView absolutePath) {
  return ToUtf16String(SystemPath(ConvertToUtf8(absolutePath)));
}

}  // namespace Common
