#include "host/platform/scheduler.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "common/error/flat_form.h"
#include "common/errors.h"
#include "platform/scheduler.h"

struct ScheduleConnection {
  Host::Scheduler* scheduler = nullptr;
  bool disconnected = false;
};

namespace {

constinit std::atomic<Host::Scheduler*> currentScheduler = nullptr;
constinit std::atomic<std::size_t> openConnections = 0;

template <typename Action>
int Call(ScheduleConnection* connection, ScheduleError* record, Action action) {
  try {
    if (connection->scheduler == nullptr) {
      throw Common::Error(Common::kOperationFailed, "The scheduler is not running.");
    }
    action(*connection->scheduler);
    return 1;
  } catch (const Common::Error& error) {
    const std::vector<std::uint8_t> bytes = Common::SerializeErrorToBytes(error);
    *record = {new std::uint8_t[bytes.size()], static_cast<std::uint32_t>(bytes.size())};
    std::ranges::copy(bytes, record->buffer);
    return 0;
  }
}

}  // namespace

void Host::SetScheduler(Scheduler* scheduler) { currentScheduler = scheduler; }

std::size_t Host::CountSchedulerConnections() { return openConnections; }

int ScheduleManagementInit(ScheduleConnection** connection, int, int) {
  *connection = new ScheduleConnection;
  ++openConnections;
  return 1;
}

int ScheduleManagementConnectLocal(ScheduleConnection** connection, ScheduleError* error) {
  (*connection)->scheduler = currentScheduler;
  return Call(*connection, error, [](Host::Scheduler&) {});
}

int ScheduleManagementGetPostponeRun(ScheduleConnection** connection, std::uint32_t* seconds,
                                     ScheduleError* error, int) {
  return Call(*connection, error,
              [&](Host::Scheduler& scheduler) { *seconds = scheduler.GetPostponement(); });
}

int ScheduleManagementSetPostponeRun(ScheduleConnection** connection, std::uint32_t seconds,
                                     ScheduleError* error, int) {
  return Call(*connection, error,
              [&](Host::Scheduler& scheduler) { scheduler.SetPostponement(seconds); });
}

void ScheduleFreeMemory(void* buffer) { delete[] static_cast<std::uint8_t*>(buffer); }

void ScheduleManagementDisconnect(ScheduleConnection** connection, int) {
  **connection = {.scheduler = nullptr, .disconnected = true};
}

void ScheduleManagementDestroy(ScheduleConnection** connection) {
  if ((*connection)->disconnected) --openConnections;
  delete std::exchange(*connection, nullptr);
}
