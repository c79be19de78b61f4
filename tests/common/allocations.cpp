/*
 * Replaces the global operator new and delete with malloc and free, adding a counter and a failure
 * switch for each thread.
 */
#include "tests/common/allocations.h"

#include <cstdlib>
#include <new>

namespace {

thread_local std::size_t allocations = 0;
thread_local bool memoryExhausted = false;

}  // namespace

std::size_t Testing::CountAllocations() { return allocations; }

void Testing::SetMemoryExhausted(bool exhausted) { memoryExhausted = exhausted; }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // Failed attempts count too. The throwing form goes through this one, so it counts once.
  ++allocations;
  return memoryExhausted ? nullptr : std::malloc(size);
}

void* operator new(std::size_t size) {
  if (void* memory = operator new(size, std::nothrow)) return memory;
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }

void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
