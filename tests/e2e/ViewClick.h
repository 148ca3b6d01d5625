#pragma once
// A real left click on a web view at a point of the view: press and release
// on the widget that takes the view's input, as the mouse gives them.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWebEngineView>

inline void ClickOnView(QWebEngineView* view, const QPointF& at) {
  QWidget* target = view->focusProxy() ? view->focusProxy() : view;
  QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(target, &press);
  QCoreApplication::sendEvent(target, &release);
}
