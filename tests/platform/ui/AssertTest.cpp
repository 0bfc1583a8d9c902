// The window layer's invariant check: where checks are on (debug and sanitizer builds) a broken
// one ends the program naming the condition and its place; elsewhere the condition never runs.
#include "platform/ui/kernel/Assert_p.h"

#include <gtest/gtest.h>

namespace {

TEST(UiAssertDeathTest, ABrokenInvariantEndsTheProgramWhereChecksAreOnAndCostsNothingElsewhere) {
  int nEvaluated = 0;
  PV_ASSERT(++nEvaluated == 1);
#if PV_ASSERTIONS_ON
  EXPECT_EQ(nEvaluated, 1);
  EXPECT_DEATH(PV_ASSERT(nEvaluated == 2),
               "assertion failed: nEvaluated == 2 \\(.*AssertTest\\.cpp:[0-9]+\\)");
#else
  EXPECT_EQ(nEvaluated, 0);
#endif
}

}  // namespace
