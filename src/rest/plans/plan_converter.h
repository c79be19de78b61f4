// The JSON document of a protection plan, and its parts. A property that the unit lacks is left
// out. They fail as the functions of por_converter.h do.
#pragma once

#include "rest/convert/por_converter.h"

namespace ZqmRestApi {

inline constexpr EnumName kBackupKindNames[] = {
    {0, "full"},
    {1, "incremental"},
    {2, "differential"},
    {3, "continuous"},
    {4, "incremental_as_synthetic_full"},
};

// Besides the stored fields it has "isDefault" and, where the plan decides them, "backupType" and
// "editable".
ConvertFunction ConvertProtectionPlan;
// Its compact text, appended, which ConvertProtectionPlan and StrictJson::AppendCompact would give,
// with their failures; written straight, as the plan list is.
WriteFunction WriteProtectionPlan;

ConvertFunction ConvertScheme;
ConvertFunction ConvertBackupKind;
ConvertFunction ConvertAlarm;
// Always tells of the archive's protection.
ConvertFunction ConvertBackupOptions;
// The part of ConvertBackupOptions that tells of the exclusions, read without the rest of the
// options; null when the options have none.
ConvertFunction ConvertBackupExclusions;
ConvertFunction ConvertTenant;
ConvertFunction ConvertPlanSource;
ConvertFunction ConvertPlanLocation;

// ConvertScheme written as text (see WriteTable).
WriteFunction WriteScheme;

}  // namespace ZqmRestApi
