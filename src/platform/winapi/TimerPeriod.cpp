// Timer resolution: Linux timers need no request, so periods are only
// checked against the minimum and the ones granted are recorded.
#include <atomic>
#include <mutex>

#include "winapi/Windows.h"

namespace {
std::atomic<UINT> g_minimum{1};
std::mutex g_lock;
std::vector<UINT> g_granted;
}  // namespace

MMRESULT timeBeginPeriod(UINT period) {
  UINT minimum = g_minimum.load();
  if (minimum == 0 || period < minimum) return TIMERR_NOCANDO;
  std::lock_guard<std::mutex> lock(g_lock);
  g_granted.push_back(period);
  return TIMERR_NOERROR;
}

std::vector<UINT> TimerPeriodsGranted() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_granted;
}

void SetTimerMinimumPeriod(UINT minimum) { g_minimum.store(minimum); }
