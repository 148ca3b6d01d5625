#include "ui/Thread.h"

#include <QCoreApplication>
#include <QTimer>

#include "ui/QtBridge_p.h"

void TThread::ForceQueue(TThread*, std::function<void()> AMethod, int ADelay) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || !AMethod) return;
  auto run = [method = std::move(AMethod)] { GuardedCall(method); };
  if (ADelay <= 0)
    QMetaObject::invokeMethod(app, run, Qt::QueuedConnection);
  else
    QTimer::singleShot(ADelay, app, run);
}
