// Thread-local slots that are allocated at run time. Unlike a thread_local object with a
// destructor, a slot does not keep the module from being unloaded.
#pragma once

#include <cstdint>

namespace Common::Tls {

inline constexpr std::uint32_t OUT_OF_INDEXES = 0xFFFFFFFF;

// A new key, or OUT_OF_INDEXES. `destructor` gets a thread's non-null value when that thread ends.
std::uint32_t Alloc(void (*destructor)(void*) = nullptr);
bool Free(std::uint32_t key);
void* GetValue(std::uint32_t key);
bool SetValue(std::uint32_t key, void* value);

}  // namespace Common::Tls
