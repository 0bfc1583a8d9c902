// The main of the tests that make widgets: Qt wants its application object before the first
// widget and only one per process. The platform comes from QT_QPA_PLATFORM (offscreen in CTest).
#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
