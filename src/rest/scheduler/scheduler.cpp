#include "rest/scheduler/scheduler.h"

#include <limits>

#include "common/error/flat_form.h"
#include "common/text/numbers.h"
#include "common/time/date_time.h"
#include "platform/scheduler.h"
#include "rest/handler.h"

namespace ZqmRestApi {
namespace {

// One short conversation with the machine's scheduler.
class SchedulerConnection : Common::NonCopyable {
 public:
  // `failureText` stands in when a call fails without leaving a readable error.
  explicit SchedulerConnection(const char* failureText) : failureText_(failureText) {
    ScheduleManagementInit(&handle_, kScheduleInterfaceVersion, 0);
  }
  ~SchedulerConnection() {
    ScheduleManagementDisconnect(&handle_, 0);
    ScheduleManagementDestroy(&handle_);
  }

  Common::Error Connect() {
    return Call(
        [&](ScheduleError* error) { return ScheduleManagementConnectLocal(&handle_, error); });
  }
  Common::Error GetPostponement(std::uint32_t& seconds) {
    return Call([&](ScheduleError* error) {
      return ScheduleManagementGetPostponeRun(&handle_, &seconds, error, 0);
    });
  }
  Common::Error SetPostponement(std::uint32_t seconds) {
    return Call([&](ScheduleError* error) {
      return ScheduleManagementSetPostponeRun(&handle_, seconds, error, 0);
    });
  }

 private:
  template <typename LibraryCall>
  Common::Error Call(LibraryCall call) {
    ScheduleError record{};
    const bool succeeded = call(&record) != 0;
    Common::Error error;
    if (!succeeded && record.buffer != nullptr) {
      error = Common::DeserializeError({record.buffer, record.length});
    }
    ScheduleFreeMemory(record.buffer);
    return succeeded || error.IsFailure() ? error
                                          : Common::Error(Http::kHandlerFailed, failureText_);
  }

  const char* const failureText_;
  ScheduleConnection* handle_ = nullptr;
};

Common::DateTime EndOfPostponement(std::uint32_t seconds) {
  if (seconds == 0) return {Common::DateTime::Kind::Utc, 0};
  Common::DateTime end = Common::DateTime::Now();
  end.AddSeconds(seconds);
  return end;
}

}  // namespace

ResponsePtr GetSchedulerState(RequestPtr, const Runtime::ServiceHolder&) {
  SchedulerConnection scheduler("ZqmRestApi::GetSchedulerState fail");
  std::uint32_t seconds = 0;
  Common::Error error = scheduler.Connect();
  if (error.IsSuccess()) error = scheduler.GetPostponement(seconds);
  if (error.IsFailure()) return Http::MakeErrorResponse(error);

  Json::Value document;
  document["suspendedUntil"] = Http::TimeToJson(EndOfPostponement(seconds));
  return Http::MakeJsonResponse(Http::Status::kOk, document);
}

ResponsePtr SchedulerSuspend(RequestPtr request, const Runtime::ServiceHolder&) {
  const std::string text = GetQueryValue(*request, "timeout");
  const std::int64_t timeout = Common::ConvertValue(text.c_str());
  // The largest value is reached only as -1.
  if (timeout < -1 || timeout >= std::numeric_limits<std::uint32_t>::max()) {
    return Http::MakeErrorResponse(Common::Error(Http::kWrongFormat, "Excess of maximum value"));
  }

  SchedulerConnection scheduler("ZqmRestApi::SchedulerSuspend fail");
  Common::Error error = scheduler.Connect();
  if (error.IsSuccess()) error = scheduler.SetPostponement(static_cast<std::uint32_t>(timeout));
  return Http::MakeErrorResponse(error);
}

}  // namespace ZqmRestApi
