// The handlers of src/registration, for this plug-in's type of agent.
#pragma once

#include "http/handler_function.h"

namespace ZqmRestApi {

Http::HandlerFunction GetRegistrationStatus;
Http::HandlerFunction Register;
Http::HandlerFunction Unregister;

Http::HandlerFunction PreRegisterHook;
Http::HandlerFunction PostRegisterHook;
Http::HandlerFunction PreUnregisterHook;
Http::HandlerFunction PostUnregisterHook;

}  // namespace ZqmRestApi
