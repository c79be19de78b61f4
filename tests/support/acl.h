// The ACLs of files and folders, written and read as the kernel keeps them, so that no test needs
// the tools of a package of its own.
#pragma once

#include <endian.h>
#include <sys/types.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/system/made_entry.h"

namespace Testing {

// An entry of an extended ACL; the tags are those that the kernel keeps.
struct AclEntry {
  enum Tag : std::uint16_t {
    kOwner = 0x01,
    kUser = 0x02,
    kOwningGroup = 0x04,
    kGroup = 0x08,
    kMask = 0x10,
    kOthers = 0x20,
  };
  Tag tag;
  std::uint16_t permissions;
  std::uint32_t id = ~0U;  // For a named user or group only.
};

inline constexpr std::uint16_t kExecute = 01;
inline constexpr std::uint16_t kRead = 04;
inline constexpr std::uint16_t kReadExecute = 05;
inline constexpr std::uint16_t kAll = 07;

using Common::kAccessAcl;
using Common::kDefaultAcl;

// Gives the folder the ACL of the attribute, with these entries, as setfacl would.
inline bool WriteAcl(const std::filesystem::path& folder, const char* attribute,
                     std::vector<AclEntry> entries) {
  std::ranges::sort(entries, [](const AclEntry& a, const AclEntry& b) {
    return std::pair(a.tag, a.id) < std::pair(b.tag, b.id);
  });
  std::string bytes(4, '\0');
  const std::uint32_t version = htole32(2);
  std::memcpy(bytes.data(), &version, sizeof version);
  for (const AclEntry& entry : entries) {
    const std::uint16_t fields[] = {htole16(entry.tag), htole16(entry.permissions)};
    const std::uint32_t id = htole32(entry.id);
    bytes.append(reinterpret_cast<const char*>(fields), sizeof fields);
    bytes.append(reinterpret_cast<const char*>(&id), sizeof id);
  }
  return setxattr(folder.c_str(), attribute, bytes.data(), bytes.size(), 0) == 0;
}

// The names of the ACLs that the file or folder has, such as "system.posix_acl_default".
inline std::vector<std::string> AclsOf(const std::filesystem::path& path) {
  std::string names(4096, '\0');
  const ssize_t size = llistxattr(path.c_str(), names.data(), names.size());
  names.resize(std::max<ssize_t>(size, 0));
  std::vector<std::string> acls;
  for (std::size_t start = 0; start < names.size(); start = names.find('\0', start) + 1) {
    const std::string name = names.substr(start, names.find('\0', start) - start);
    if (name.starts_with("system.posix_acl")) acls.push_back(name);
  }
  return acls;
}

}  // namespace Testing
