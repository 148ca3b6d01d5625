// Timer resolution: Linux timers need no request, so periods are only
// checked against the minimum and counted.
#include <atomic>

#include "winapi/Windows.h"

namespace {
std::atomic<UINT> g_minimum{1};
std::atomic<int64_t> g_accepted{0};
}  // namespace

MMRESULT timeBeginPeriod(UINT period) {
  UINT minimum = g_minimum.load();
  if (minimum == 0 || period < minimum) return TIMERR_NOCANDO;
  ++g_accepted;
  return TIMERR_NOERROR;
}

int64_t TimerPeriodRequests() { return g_accepted.load(); }

void SetTimerMinimumPeriod(UINT minimum) { g_minimum.store(minimum); }
