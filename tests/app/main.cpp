/*
 * Test entry point that starts gtest and a Qt application, using the offscreen platform unless one
 * is already set, then runs every test.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/Application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication qapp(argc, argv);
  TApplication app;
  Application = &app;
  app.Initialize();
  return RUN_ALL_TESTS();
}
