/*
 * Fixes glibc's mmap threshold, which also ends its own adjusting.
 */
#include "host/app/memory.h"

#include <malloc.h>

namespace Host {
namespace {

constexpr int kLargeBlock = 256 * 1024;

}  // namespace

void ReturnLargeBlocks() { mallopt(M_MMAP_THRESHOLD, kLargeBlock); }

}  // namespace Host
