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

// The compact text of a plan's document, appended; ToJson gives the document. Besides the stored
// fields it has "isDefault" and, where the plan decides them, "backupType" and "editable".
WriteFunction WriteProtectionPlan;

// Its parts, as WriteTable writes them; the scheme's are in scheme_converter.h.
// Always tells of the archive's protection.
WriteFunction WriteBackupOptions;
// The part of WriteBackupOptions that tells of the exclusions, read without the rest of the
// options; null when the options have none.
WriteFunction WriteBackupExclusions;

// The documents of the same, for the callers that want a tree, and of the other parts of a plan.
inline constexpr ConvertFunction* ConvertProtectionPlan = DocumentOf<WriteProtectionPlan>;
inline constexpr ConvertFunction* ConvertBackupOptions = DocumentOf<WriteBackupOptions>;
inline constexpr ConvertFunction* ConvertBackupExclusions = DocumentOf<WriteBackupExclusions>;
extern ConvertFunction* const ConvertTenant;
extern ConvertFunction* const ConvertPlanSource;
extern ConvertFunction* const ConvertPlanLocation;

}  // namespace ZqmRestApi
