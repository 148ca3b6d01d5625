/*
 * Checks that timeBeginPeriod grants only periods at or above the minimum set by
 * SetTimerMinimumPeriod, and appends each granted period to TimerPeriodsGranted.
 */
#include <gtest/gtest.h>

#include "winapi/Windows.h"

TEST(TimerPeriod, GrantsPeriodsFromTheMinimumAndRecordsThem) {
  struct Row {
    UINT minimum;
    UINT period;
    MMRESULT result;
  };
  // clang-format off
  const Row rows[] = {
      {1, 0, TIMERR_NOCANDO}, {1, 1, TIMERR_NOERROR},  {1, 16, TIMERR_NOERROR},
      {5, 4, TIMERR_NOCANDO}, {5, 5, TIMERR_NOERROR},  {5, 1000, TIMERR_NOERROR},
      {0, 1, TIMERR_NOCANDO}, {0, 1000, TIMERR_NOCANDO},
  };
  // clang-format on
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "minimum " << r.minimum << " period " << r.period);
    SetTimerMinimumPeriod(r.minimum);
    // The granted list carries over from row to row, so each row compares against the list as it
    // stood just before its own call.
    std::vector<UINT> expected = TimerPeriodsGranted();
    EXPECT_EQ(timeBeginPeriod(r.period), r.result);
    if (r.result == TIMERR_NOERROR) expected.push_back(r.period);
    EXPECT_EQ(TimerPeriodsGranted(), expected);
  }
  SetTimerMinimumPeriod(1);
}
