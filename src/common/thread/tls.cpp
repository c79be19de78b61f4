#include "common/thread/tls.h"

#include <pthread.h>

#include "common/diagnostics/assert.h"

namespace Common::Tls {

std::uint32_t Alloc(void (*destructor)(void*)) {
  pthread_key_t key;
  return pthread_key_create(&key, destructor) == 0 ? key : OUT_OF_INDEXES;
}

bool Free(std::uint32_t key) {
  ZQM_ASSERT(key != Common::Tls::OUT_OF_INDEXES);
  return pthread_key_delete(key) == 0;
}

void* GetValue(std::uint32_t key) {
  ZQM_ASSERT(key != Common::Tls::OUT_OF_INDEXES);
  return pthread_getspecific(key);
}

bool SetValue(std::uint32_t key, void* value) {
  ZQM_ASSERT(key != Common::Tls::OUT_OF_INDEXES);
  return pthread_setspecific(key, value) == 0;
}

}  // namespace Common::Tls
