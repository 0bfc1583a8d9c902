// The main of the tests that make widgets: Qt wants its application object before the first
// widget and only one per process, and it finds the user's folders when it starts, so the
// program's own home comes first. The platform comes from QT_QPA_PLATFORM (offscreen in CTest).
#include "tests/support/PrivateHome.h"

#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv) {
  const pvtest::CPrivateHome home;
  if (!home.Made()) return 1;
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
