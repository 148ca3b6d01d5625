#pragma once
// Waiting for a condition, the one way the tests and the benchmarks wait:
// until done() holds or the time is up, with idle() run between two looks
// (a turn of the event loop in a window test, a sleep where nothing else has
// to run). No Qt here, so the benchmarks' drivers use it too.
#include <chrono>

template <class Done, class Idle>
bool WaitFor(Done&& done, std::chrono::steady_clock::duration limit, Idle&& idle) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    idle();
  }
  return true;
}
