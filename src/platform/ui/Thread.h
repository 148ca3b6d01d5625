#pragma once
// The main thread's queue.
#include <functional>

class TThread {
 public:
  // Appends AMethod to the main thread's queue (also when called on it) and
  // returns at once; queued procedures run in order from the event loop.
  // AThread is accepted for the library's signature and not used.
  static void ForceQueue(TThread* AThread, std::function<void()> AMethod, int ADelay = 0);
  static void Queue(TThread* AThread, std::function<void()> AMethod) { ForceQueue(AThread, std::move(AMethod)); }
};
