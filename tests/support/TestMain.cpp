// The main of the tests that make no widgets: a home of the program's own, then every test.
#include "tests/support/PrivateHome.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  const pvtest::CPrivateHome home;
  if (!home.Made()) return 1;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
