// The service's thread pool.
//
// A call that fails sets *errorSize to the size of the error's flat form
// (common/error/flat_form.h), which the same thread then fetches with ThreadPoolReadError.
// Otherwise it leaves *errorSize alone.
#pragma once

#include <cstdint>

extern "C" {

struct ThreadPoolThread;

// Runs procedure(argument) on a thread of the pool. Null when no thread can be had.
ThreadPoolThread* ThreadPoolCreateThread(std::uint32_t (*procedure)(void*), void* argument,
                                         std::uint32_t mode);

// Gives up the handle. Neither waits for the thread nor stops it; the thread itself may call this.
void ThreadPoolCloseThread(ThreadPoolThread* thread, std::uint32_t* errorSize);

void ThreadPoolInfiniteWaitForThreadExit(ThreadPoolThread* thread, std::uint32_t* errorSize);

// Non-zero when the procedure returned within the time.
int ThreadPoolWaitForThreadExit(ThreadPoolThread* thread, std::uint32_t milliseconds,
                                std::uint32_t* errorSize);

// The thread's pthread_self().
std::uint64_t ThreadPoolGetThreadId(ThreadPoolThread* thread, std::uint32_t* errorSize);
std::uint32_t ThreadPoolGetPriority(ThreadPoolThread* thread, std::uint32_t* errorSize);
std::uint32_t ThreadPoolGetExitCode(ThreadPoolThread* thread, std::uint32_t* errorSize);

// Non-zero when the buffer was filled.
int ThreadPoolReadError(ThreadPoolThread* thread, std::uint8_t* buffer, std::uint32_t size);

}  // extern "C"
