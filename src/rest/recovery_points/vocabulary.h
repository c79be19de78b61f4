// What the actions of a recovery point depend on.
#pragma once

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "rest/convert/por_converter.h"

namespace ZqmRestApi::RecoveryPoints {

using Pair = TextPair;
using Names = std::set<std::string, std::less<>>;

// The names that LookupValue gives, cut at the commas; empty for an unknown key.
Names LookupNames(std::string_view key, std::span<const Pair> pairs);

// The names are the keys of the tables of agents, actions and exclusions below, so a name must be
// changed in all of them together. For example, 7 becomes "mssql", which needs an "ms_sql" or
// "win_esx" agent and then offers restoreSqlInstance among others. A number without a row, such as
// 9, offers nothing by its type. "sdk" has a name but no row in those tables, which leaves it with
// what the location offers.
inline constexpr EnumName kDataTypeNames[] = {
    {0, "unknown"},
    {1, "file"},
    {2, "image"},
    {3, "vss_application"},
    {4, "msexchange_db"},
    {5, "msexchange_doc"},
    {6, "msexchange_unknown"},
    {7, "mssql"},
    {8, "system_state"},
    {12, "sdk"},
};

// GetAvalibleActions acts on "macosx" alone, by withholding restoreDisks and runAsVm. A number
// without a row, such as 2, reads as empty text there and withholds nothing.
inline constexpr EnumName kOsTypeNames[] = {
    {1, "unknown"}, {3, "windows"}, {4, "linux"}, {5, "macosx"}};

// The rows are found by their number, so 0 may stand last. A "vm_kind" text that is no number is
// read as 0 and therefore comes out as "unknown".
inline constexpr EnumName kVmKindNames[] = {
    {1, "container"}, {2, "virtual_machine"}, {0, "unknown"}};

// The keys are written with braces, as the text of an agent's "Id" has to be to match. The values
// are the words that kAgentKindsByDataType, kEsxWindowsAgentKinds and kApplicationAgentKinds use,
// and a kind counts only if one of these names it. "mobile" and "unknown" appear in none of them,
// so such an agent alone enables no action that depends on agents.
inline constexpr Pair kAgentKindsByGuid[] = {
    {"{BA262882-C484-479A-8D07-B0EAC55CE27B}", "zqm"},
    {"{87671A98-2B47-4D4C-98FB-490CA111E7A7}", "hyperv"},
    {"{CDC40814-3769-4D13-B222-629463D3F5CA}", "va_esx"},
    {"{EC3CF038-C08A-4341-82DF-F75133705F63}", "win_esx"},
    {"{30BAF589-C02A-463F-AB37-5A9193375700}", "ms_exchange"},
    {"{383CD411-7A5D-4658-B184-3B651A6E12BB}", "ms_exchange_online"},
    {"{09726067-5E56-4775-8D3B-FD9110BCAAD1}", "ms_qel_single_pass"},
    {"{C293F7DD-9531-4916-9346-12B0F3BFCCAA}", "ms_sql"},
    {"{9F148D12-3653-478B-A039-239BE36950AB}", "ms_ad"},
    {"{AC127296-8E50-41DE-8EFE-853C4B5CD8A8}", "mobile"},
    {"{4C71D058-D820-11E2-9FEA-0007E95C15C8}", "unknown"},
};

// Which agents can handle a backup. "msexchange" and "ad" are applications inside an image.
inline constexpr Pair kAgentKindsByDataType[] = {
    {"file", "zqm"},
    {"image", "zqm,hyperv,va_esx,win_esx"},
    {"vss_application", "zqm"},
    {"msexchange_db", "ms_exchange,ms_qel_single_pass,win_esx"},
    {"msexchange_doc", "ms_exchange_online,ms_exchange,ms_qel_single_pass,win_esx"},
    {"msexchange_unknown", "ms_exchange,ms_qel_single_pass,win_esx"},
    {"msexchange", "ms_exchange,ms_qel_single_pass,win_esx"},
    {"mssql", "ms_sql,win_esx"},
    {"system_state", "zqm"},
    {"ad", "ms_ad,win_esx"},
};

// Offered when the machine has such an agent.
inline constexpr Pair kActionsByDataType[] = {
    {"file", "validate,export,delete,restoreFiles,searchFiles"},
    {"image", "validate,export,delete,restoreFiles,restoreDisks,runAsVm,searchFiles"},
    {"vss_application", "delete"},
    {"msexchange_db",
     "validate,export,restoreExchangeInstance,restoreExchangeToDisk,restoreExchangeMailbox"},
    {"msexchange_doc",
     "validate,export,restoreExchangeOnlineInstance,restoreExchangeOnlineMailbox,delete"},
    {"msexchange_unknown", "validate,export"},
    {"msexchange",
     "validate,export,restoreExchangeInstance,restoreExchangeToDisk,restoreExchangeMailbox"},
    {"mssql", "validate,export,restoreSqlInstance,restoreSqlToDisk"},
    {"system_state", "validate,export,restoreSystemState"},
    {"ad", "validate,export"},
};

// Withheld whatever offers them.
inline constexpr Pair kExcludedActionsByDataType[] = {
    {"msexchange_db", "downloadFiles"},
    {"msexchange_doc", "downloadFiles"},
    {"msexchange_unknown", "downloadFiles"},
    {"mssql", "downloadFiles"},
    {"ad", "downloadFiles"},
};

// Offered for an application inside an image.
inline constexpr Pair kApplicationActions[] = {
    {"msexchange_db",
     "validate,export,delete,restoreExchange,restoreExchangeToDisk,restoreExchangeMailbox"},
    {"msexchange",
     "validate,export,delete,restoreExchange,restoreExchangeToDisk,restoreExchangeMailbox"},
    {"mssql", "validate,export,delete,restoreSql,restoreSqlToDisk"},
    {"ad", "validate,export,delete"},
};

// Holds what kApplicationActions has, plus restoreExchangeInstance or restoreSqlInstance; for "ad"
// the two tables agree. It is used for an application when the machine has none of
// kApplicationAgentKinds. The "mssql" row also serves an image whose metadata lists no
// applications but whose archive has kSqlActionsAttribute switched on.
inline constexpr Pair kApplicationInstanceActions[] = {
    {"msexchange_db",
     "validate,export,delete,restoreExchange,restoreExchangeInstance,restoreExchangeToDisk,"
     "restoreExchangeMailbox"},
    {"msexchange",
     "validate,export,delete,restoreExchange,restoreExchangeInstance,restoreExchangeToDisk,"
     "restoreExchangeMailbox"},
    {"mssql", "validate,export,delete,restoreSql,restoreSqlInstance,restoreSqlToDisk"},
    {"ad", "validate,export,delete"},
};

// An empty value is not the same as a missing row. Both offer nothing, but a location without a
// row is logged as unknown, so a location that allows no download still needs its row. What is
// offered here can be withheld by the data type: an "mssql" slice in a local folder is offered
// downloadFiles by this table and loses it again through kExcludedActionsByDataType.
inline constexpr Pair kDownloadActionsByLocation[] = {
    {"UNKNOWN_LOCATION", ""},
    {"LOCAL_FOLDER_LOCATION", "downloadFiles"},
    {"NETWORK_SHARE_LOCATION", "downloadFiles"},
    {"SFTP_LOCATION", ""},
    {"CD_LOCATION", ""},
    {"TAPE_LOCATION", ""},
    {"STORAGE_SERVER_LOCATION", ""},
    {"QPL_LOCATION", "downloadFiles"},
    {"REMOVABLE_DRIVE_LOCATION", ""},
    {"ONLINE_LOCATION", "downloadFiles"},
    {"NFS_SHARE_LOCATION", "downloadFiles"},
    {"ESX_LOCATION", ""},
};

// By the type of the resource's item key.
inline constexpr Pair kResourceTypesByTypeId[] = {
    {"vdl::groups::physical_machines", "group"},
    {"vdl::resources::sql_machines", "group"},
    {"vdl::resources::exchange_machines", "group"},
    {"vdl::resources::online_exchange_organisations", "group"},
    {"vdl::instances::sql_server", "mssql_server"},
    {"vdl::instances::sql_instance", "mssql_instance"},
    {"vdl::instances::sql_database_folder", "mssql_system_databases"},
    {"vdl::instances::sql_database", "mssql_database"},
    {"vdl::instances::sql_aag_group", "mssql_aag_group"},
    {"vdl::instances::sql_aag_database", "mssql_aag_database"},
    {"qel::vdl::gct::exchange_instance", "msexchange_server"},
    {"qel::vdl::gct::storage_group", "msexchange_storage_group"},
    {"qel::vdl::gct::mailbox", "msexchange_mailbox"},
    {"qel::vdl::gct::database_2007_and_below", "msexchange_database"},
    {"qel::vdl::gct::database_2010", "msexchange_database"},
    {"qel::vdl::gct::database_2013", "msexchange_database"},
    {"qel::vdl::gct::database_2016", "msexchange_database"},
    {"vdl::instances::physical_instance", "machine"},
    {"vdl::instances::virtual_instance", "virtual_machine"},
    {"vdl::groups::virtual_machines", "group"},
    {"vdl::virtual::host", "group"},
    {"vdl::virtual::vcenter", "group"},
    {"vdl::virtual::vengine", "group"},
    {"vdl::virtual::vms::vcenter", "group"},
    {"zqm::mssql::server", "mssql_server"},
    {"zqm::mssql::instance", "mssql_instance"},
    {"zqm::mssql::system_database_category", "mssql_system_databases"},
    {"zqm::mssql::database", "mssql_database"},
    {"zqm::mssql::aag_group", "mssql_aag_group"},
    {"zqm::mssql::aag_database", "mssql_aag_database"},
    {"qel::gct::exchange_instance", "msexchange_server"},
    {"qel::gct::storage_group", "msexchange_storage_group"},
    {"qel::gct::mailbox", "msexchange_mailbox"},
    {"qel::gct::database_2007_and_below", "msexchange_database"},
    {"qel::gct::database_2010", "msexchange_database"},
    {"qel::gct::database_2013", "msexchange_database"},
    {"qel::gct::database_2016", "msexchange_database"},
    {"zqm::system_state::host", "system_state"},
};

// The second step for a resource inside an image, after kResourceTypesByTypeId. The item type
// "vdl::instances::sql_database" gives "mssql_database", and this table turns that into "mssql",
// the key for kActionsByDataType. Exchange databases lead to "msexchange_db" but a mailbox to
// "msexchange_doc", which brings the online restores in place of restoreExchangeToDisk. "group"
// and "system_state" have no row and add no actions.
inline constexpr Pair kDataTypesByResourceType[] = {
    {"mssql_server", "mssql"},
    {"mssql_instance", "mssql"},
    {"mssql_system_databases", "mssql"},
    {"mssql_database", "mssql"},
    {"mssql_aag_group", "mssql"},
    {"mssql_aag_database", "mssql"},
    {"msexchange_server", "msexchange_db"},
    {"msexchange_infostore", "msexchange_db"},
    {"msexchange_storage_group", "msexchange_db"},
    {"msexchange_database", "msexchange_db"},
    {"msexchange_online_server", "msexchange_doc"},
    {"msexchange_mailbox", "msexchange_doc"},
};

// The item types whose recovery points cannot be listed.
inline constexpr std::string_view kUnsupportedInstanceTypes[] = {
    "vdl::instances::sql_server",
    "vdl::instances::sql_instance",
    "vdl::instances::sql_database_folder",
    "vdl::instances::sql_database",
    "vdl::instances::sql_aag_group",
    "vdl::instances::sql_aag_database",
    "qel::vdl::gct::exchange_instance",
    "qel::vdl::gct::storage_group",
    "qel::vdl::gct::database_2007_and_below",
    "qel::vdl::gct::database_2010",
    "qel::vdl::gct::database_2013",
    "qel::vdl::gct::database_2016",
    "qel::vdl::gct::mailbox",
};

// An agent of this kind rules out kApplicationActions for the applications in an image. It is an
// array of one so that HasAnyAgentKind can take it like the other lists of kinds.
inline constexpr std::string_view kEsxWindowsAgentKinds[] = {"win_esx"};
// An agent of these kinds rules out kApplicationInstanceActions for the applications in an image.
// "ms_exchange_online" is not among them, so a machine that has it beside "win_esx" is still
// offered the instance actions.
inline constexpr std::string_view kApplicationAgentKinds[] = {"ms_exchange", "ms_qel_single_pass",
                                                              "ms_sql", "ms_ad"};

// Archive attributes that are switched on by the value "1".
inline constexpr std::string_view kSqlActionsAttribute = "{8DCAAB11-E26B-45C8-AAA8-865984293DA3}";
// ConvertDataSize answers with null in place of the size when this attribute is "1"; with another
// value, or without the attribute, it is the slice's id that decides. Attribute names are compared
// character by character, so the braces and the upper case are part of the name.
inline constexpr std::string_view kHiddenSizeAttribute = "{E284F591-A633-4FB9-844C-8D9DB2B4F863}";

}  // namespace ZqmRestApi::RecoveryPoints
