// The route type names that item providers use. Only kRoot has a meaning here: it is that of the
// paths which no item type is responsible for.
#pragma once

namespace Dori::Human::RouteKind {

inline constexpr char16_t kLocal[] = u"local";
inline constexpr char16_t kLocalNative[] = u"local_native";
inline constexpr char16_t kSmb[] = u"smb";
inline constexpr char16_t kNfs[] = u"nfs";
inline constexpr char16_t kSftp[] = u"sftp";
inline constexpr char16_t kVolume[] = u"volume";
inline constexpr char16_t kDisk[] = u"disk";
inline constexpr char16_t kVm[] = u"vm";
inline constexpr char16_t kVmGroup[] = u"vm_group";
inline constexpr char16_t kVmDisk[] = u"vm_disk";
inline constexpr char16_t kVmVolume[] = u"vm_volume";
inline constexpr char16_t kVmFile[] = u"vm_file";
inline constexpr char16_t kVmResourcePool[] = u"vm_resource_pool";
inline constexpr char16_t kVmApplication[] = u"vm_application";
inline constexpr char16_t kVmProject[] = u"vm_project";
inline constexpr char16_t kMachine[] = u"machine";
inline constexpr char16_t kMachineGroup[] = u"machine_group";
inline constexpr char16_t kExchange[] = u"exchange";
inline constexpr char16_t kExchangeGroup[] = u"exchange_group";
inline constexpr char16_t kMssql[] = u"mssql";
inline constexpr char16_t kMssqlGroup[] = u"mssql_group";
inline constexpr char16_t kSystemState[] = u"system_state";
inline constexpr char16_t kRoot[] = u"root";
inline constexpr char16_t kRemoteFile[] = u"remote_file";
inline constexpr char16_t kFile[] = u"file";
inline constexpr char16_t kDiskView[] = u"disk_view";

}  // namespace Dori::Human::RouteKind
