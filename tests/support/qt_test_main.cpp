// GoogleTest main for tests that need events: one QApplication on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  // The program ends through its own end request; a test's closed window must not end it.
  app.setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
