// The part of the plan document that tells when backups run. A property that the unit lacks is left
// out. They fail as the functions of por_converter.h do.
#pragma once

#include "rest/convert/por_converter.h"

namespace ZqmRestApi {

// Their texts, as WriteTable writes them; ToJson gives the document.
WriteFunction WriteScheme;
WriteFunction WriteAlarm;

// The documents of the same, for the callers that want a tree, and of a backup kind.
inline constexpr ConvertFunction* ConvertScheme = DocumentOf<WriteScheme>;
inline constexpr ConvertFunction* ConvertAlarm = DocumentOf<WriteAlarm>;
extern ConvertFunction* const ConvertBackupKind;

}  // namespace ZqmRestApi
