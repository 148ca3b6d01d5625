/*
 * Posts callbacks to the application's event loop, as a queued invocation or a single-shot timer,
 * and runs each through GuardedCall.
 */
#include "ui/Thread.h"

#include <QCoreApplication>
#include <QTimer>

#include "ui/HandlerGuard_p.h"

void TThread::ForceQueue(TThread*, std::function<void()> AMethod, int ADelay) {
  QCoreApplication* app = QCoreApplication::instance();
  // Without an application instance the callback is dropped and nothing is queued.
  if (!app || !AMethod) return;
  auto run = [method = std::move(AMethod)] { GuardedCall(method); };
  if (ADelay <= 0)
    QMetaObject::invokeMethod(app, run, Qt::QueuedConnection);
  else
    QTimer::singleShot(ADelay, app, run);
}

void TThread::ForceQueue(TThread* AThread, TThreadProcedure* AProc, int ADelay) {
  if (!AProc) return;
  ComPtr<TThreadProcedure> held(AProc);
  // The reference goes when the queued call has run (or is dropped unrun).
  ForceQueue(
      AThread,
      [held]() mutable {
        // Moving out of the capture releases the reference as soon as this call ends, not when Qt
        // frees the lambda.
        ComPtr<TThreadProcedure> run = std::move(held);
        run->Invoke();
      },
      ADelay);
}
