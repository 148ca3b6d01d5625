#pragma once
// A real left click on a web view at a point of the view: press and release
// on the widget that takes the view's input, as the mouse gives them; and a
// click of the display's own mouse at a point of the screen.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QWebEngineView>

#include <cstdlib>
#include <string>

inline void ClickOnView(QWebEngineView* view, const QPointF& at) {
  QWidget* target = view->focusProxy() ? view->focusProxy() : view;
  QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(target, &press);
  QCoreApplication::sendEvent(target, &release);
}

// The window system delivers it to whatever window is there, as for a person.
inline bool ClickOnTheScreen(const QPoint& at) {
  return std::system(
             ("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1").c_str()) == 0;
}
