// The service's asynchronous service: worker threads, thread environments and metronomes.
#pragma once

namespace Async {
class Service;  // async/core/service.h
}

// Stores the process's service, or leaves *out null when there is none.
extern "C" void GetAsyncService(Async::Service** out);
