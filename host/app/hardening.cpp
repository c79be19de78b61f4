/*
 * Two settings of the whole process, each one system call; only the first can fail.
 */
#include "host/app/hardening.h"

#include <sys/prctl.h>
#include <sys/stat.h>

#include "host/errors.h"

namespace Host {

void MakeUndumpable() {
  if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) throw SystemFailure("cannot keep out of core dumps");
}

void KeepFilesPrivate() { umask(S_IRWXG | S_IRWXO); }

}  // namespace Host
