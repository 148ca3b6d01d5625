// The real engine's tests: Qt WebEngine under a display (Xvfb), every host
// mapped to 127.0.0.1.
#include <gtest/gtest.h>

#include <QApplication>

#include "engine/QtWebEngineRuntime.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (CTest's discovery) needs no display and no engine.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  qputenv("TARNWICK_LOOPBACK_ONLY", "1");
  PrepareQtWebEngineProcess(argc, argv);
  QApplication app(argc, argv);
  InstallQtWebEngineRuntime();
  return RUN_ALL_TESTS();
}
