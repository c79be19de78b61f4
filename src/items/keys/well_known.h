// The key tags and item types that have a meaning outside the item tree.
#pragma once

#include <string_view>

#include "common/guid.h"

namespace Dori::Gxt {

// What kind of data is protected for the item.
inline constexpr auto kKindTag = Common::Guid::Literal("4B2A7A93-A44F-4155-BDE3-A023C57C9431");
// The machine, or agent, through which the item is reached.
inline constexpr auto kMachineIdTag = Common::Guid::Literal("0B781614-5AED-4A10-9B79-0A607CB7EEAE");
// The resource that an agent protects by proxy.
inline constexpr auto kResourceTag = Common::Guid::Literal("AA786EA5-E0AB-413B-B6CE-2EC58C005398");

// Values of kKindTag.
inline constexpr std::string_view kDisksKind = "gct::disks";
inline constexpr std::string_view kFilesKind = "gct::files";
inline constexpr std::string_view kSystemStateKind = "gct::system_state";
inline constexpr std::string_view kCentralizedFilesKind = "gct::centralized_files";
inline constexpr std::string_view kSqlDatabasesKind = "qyr::db::items";
inline constexpr std::string_view kExchangeDatabasesKind = "qel::db::infostore_items";
inline constexpr std::string_view kExchangeMailboxesKind = "qel::infostore_items";

inline constexpr std::string_view kPhysicalInstanceType = "vdl::instances::physical_instance";
inline constexpr std::string_view kVirtualInstanceType = "vdl::instances::virtual_instance";

}  // namespace Dori::Gxt
