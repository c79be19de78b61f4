#include "host/app/hardening.h"

#include <sys/prctl.h>

#include "host/errors.h"

namespace Host {

void MakeUndumpable() {
  if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) throw SystemFailure("cannot keep out of core dumps");
}

}  // namespace Host
