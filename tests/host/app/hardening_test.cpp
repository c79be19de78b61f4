#include "host/app/hardening.h"

#include <sys/prctl.h>

#include <gtest/gtest.h>

namespace Host {
namespace {

TEST(Hardening, TheProcessLeavesNoCoreDump) {
  ASSERT_EQ(prctl(PR_GET_DUMPABLE), 1);
  MakeUndumpable();
  EXPECT_EQ(prctl(PR_GET_DUMPABLE), 0);
  prctl(PR_SET_DUMPABLE, 1);  // For the other tests of this program.
}

}  // namespace
}  // namespace Host
