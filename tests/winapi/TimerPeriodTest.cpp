#include <gtest/gtest.h>

#include "winapi/Windows.h"

namespace {
// The program's start-up loop: the finest period the system grants.
UINT FirstGrantedPeriod() {
  UINT period = 1;
  while (period <= 100 && timeBeginPeriod(period) == TIMERR_NOCANDO) ++period;
  return period;
}
}  // namespace

TEST(TimerPeriod, AcceptsPeriodsFromTheMinimumAndCountsThem) {
  struct Row {
    UINT minimum;
    UINT period;
    MMRESULT result;
  };
  const Row rows[] = {
      {1, 0, TIMERR_NOCANDO}, {1, 1, TIMERR_NOERROR},  {1, 16, TIMERR_NOERROR},
      {5, 4, TIMERR_NOCANDO}, {5, 5, TIMERR_NOERROR},  {5, 1000, TIMERR_NOERROR},
      {0, 1, TIMERR_NOCANDO}, {0, 1000, TIMERR_NOCANDO},
  };
  for (const auto& r : rows) {
    SetTimerMinimumPeriod(r.minimum);
    const int64_t before = TimerPeriodRequests();
    EXPECT_EQ(timeBeginPeriod(r.period), r.result) << r.minimum << " " << r.period;
    EXPECT_EQ(TimerPeriodRequests(), before + (r.result == TIMERR_NOERROR ? 1 : 0));
  }
  SetTimerMinimumPeriod(1);
}

TEST(TimerPeriod, StartUpLoopStopsAtTheMinimum) {
  const UINT minimums[] = {1, 3, 16};
  for (UINT m : minimums) {
    SetTimerMinimumPeriod(m);
    const int64_t before = TimerPeriodRequests();
    EXPECT_EQ(FirstGrantedPeriod(), m);
    EXPECT_EQ(TimerPeriodRequests(), before + 1);
  }
  SetTimerMinimumPeriod(1);
}
