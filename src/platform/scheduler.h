// The service's scheduler library. A connection belongs to one thread at a time; different
// connections may be used at once.
//
// The calls that take an error record return non-zero for success. On failure they fill the record
// with an error's flat form (common/error/flat_form.h), which the caller frees.
#pragma once

#include <cstdint>

extern "C" {

struct ScheduleConnection;

struct ScheduleError {
  std::uint8_t* buffer;
  std::uint32_t length;
};

inline constexpr int kScheduleInterfaceVersion = 4;

int ScheduleManagementInit(ScheduleConnection** connection, int interfaceVersion, int flags);
int ScheduleManagementConnectLocal(ScheduleConnection** connection, ScheduleError* error);

// For how many seconds from now the scheduler starts no run.
int ScheduleManagementGetPostponeRun(ScheduleConnection** connection, std::uint32_t* seconds,
                                     ScheduleError* error, int flags);
int ScheduleManagementSetPostponeRun(ScheduleConnection** connection, std::uint32_t seconds,
                                     ScheduleError* error, int flags);

// `buffer` may be null.
void ScheduleFreeMemory(void* buffer);

// Both follow every ScheduleManagementInit, in this order, even if connecting failed.
void ScheduleManagementDisconnect(ScheduleConnection** connection, int flags);
void ScheduleManagementDestroy(ScheduleConnection** connection);

}  // extern "C"
