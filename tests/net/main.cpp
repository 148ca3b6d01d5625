#include <gtest/gtest.h>

int RunNetProbeIfAsked(int argc, char** argv);

int main(int argc, char** argv) {
  // A child started by a test to watch a fresh process, not a test run.
  if (int probe = RunNetProbeIfAsked(argc, argv); probe >= 0) return probe;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
