#pragma once
// The main thread's queue.
#include <functional>

#include "webview/Com.h"

// A counted reference to a procedure without arguments (what an anonymous
// method becomes).
struct TThreadProcedure : Interface<TThreadProcedure> {
  TARNWICK_INTERFACE_ID(TThreadProcedure)
  virtual void Invoke() = 0;
};

class TThread {
 public:
  // Appends AMethod to the main thread's queue (also when called on it) and
  // returns at once; queued procedures run in order from the event loop.
  // AThread is accepted for the library's signature and not used.
  static void ForceQueue(TThread* AThread, std::function<void()> AMethod, int ADelay = 0);
  // The queue holds its own reference to the procedure until it has run it.
  static void ForceQueue(TThread* AThread, TThreadProcedure* AProc, int ADelay = 0);
};
