// The JSON forms of the small records that plans, statuses and recovery points are made of. A
// property that the unit lacks is left out. They fail as the functions of por_converter.h do.
#pragma once

#include "rest/convert/por_converter.h"

namespace ZqmRestApi {

// The text of each, for the tables of other files (see WriteTable); ToJson gives the document.
WriteFunction WriteDate;
WriteFunction WriteTimeOfDay;
WriteFunction WriteRetention;
WriteFunction WriteSchedule;
// Their documents, and those of the periods of a retention rule.
inline constexpr ConvertFunction* ConvertDate = DocumentOf<WriteDate>;
inline constexpr ConvertFunction* ConvertTimeOfDay = DocumentOf<WriteTimeOfDay>;
inline constexpr ConvertFunction* ConvertRetention = DocumentOf<WriteRetention>;
inline constexpr ConvertFunction* ConvertSchedule = DocumentOf<WriteSchedule>;
extern ConvertFunction* const ConvertPeriod;
extern ConvertFunction* const ConvertRetentionPeriod;

// A day of the month (a dword) as a string: its digits, or "last".
ConvertFunction ConvertDayNumber;

// Seconds since 1970 (an sqword) as ISO 8601 text in UTC; null when out of range.
ConvertFunction ConvertUnixTime;

}  // namespace ZqmRestApi
