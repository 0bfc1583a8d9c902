// The invariant check: where checks are on (debug and sanitizer builds) a broken one ends the
// program naming the condition and its place; elsewhere the condition is compiled, never run.
#include "platform/com/Assert.h"

#include <gtest/gtest.h>

namespace {

TEST(AssertDeathTest, ABrokenInvariantEndsTheProgramWhereChecksAreOnAndCostsNothingElsewhere) {
  int nEvaluated = 0;
  PV_ASSERT(++nEvaluated == 1);
#if PV_ASSERTS_ON
  EXPECT_EQ(nEvaluated, 1);
  EXPECT_DEATH(PV_ASSERT(nEvaluated == 2),
               "assertion failed: nEvaluated == 2 \\(.*AssertTest\\.cpp:[0-9]+\\)");
#else
  EXPECT_EQ(nEvaluated, 0);
#endif
}

}  // namespace
