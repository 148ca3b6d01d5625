#include "engine/EngineInputWatch.h"

#include <QChildEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWebEngineView>
#include <QWheelEvent>
#include <QWindow>

EngineInputWatch::EngineInputWatch(QWebEngineView* view) : QObject(view), view_(view) {
  Watch(view);
  for (QObject* child : view->children()) Watch(child);
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
    if (focusBehind_ && focusBehind_->hasFocus() && window && window == focusBehind_->window()->windowHandle())
      RefreshFocus();
  });
}

void EngineInputWatch::RefreshFocus() {
  QPointer<QWidget> widget = focusBehind_;
  focusBehind_ = nullptr;
  QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
  if (widget) QCoreApplication::sendEvent(widget, &in);
}

void EngineInputWatch::Watch(QObject* object) {
  // The widget that takes the input is replaced on cross-site navigations,
  // so every child that appears is watched.
  if (object && object->isWidgetType()) object->installEventFilter(this);
}

qint64 EngineInputWatch::SinceLastGesture() const { return lastGesture_.isValid() ? lastGesture_.elapsed() : -1; }

bool EngineInputWatch::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ChildAdded:
      if (watched == view_) Watch(static_cast<QChildEvent*>(event)->child());
      break;
    case QEvent::FocusIn:
      // The page's part of the view takes a focus only while the view's window
      // holds the window focus; coming back from a popup it does not yet.
      if (watched != view_ && static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) {
        auto* widget = static_cast<QWidget*>(watched);
        if (QGuiApplication::focusWindow() != widget->window()->windowHandle()) focusBehind_ = widget;
      }
      break;
    case QEvent::FocusOut:
      // A menu command that moves the focus on runs before the window focus is
      // back: the page first takes the focus it lags behind, then loses it.
      if (watched == focusBehind_ && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) RefreshFocus();
      break;
    case QEvent::KeyPress: {
      lastGesture_.start();
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && OnEscape && OnEscape()) return true;
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
      // Scripts cannot make Qt input events: every press here is the user's.
      lastGesture_.start();
      break;
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      if (!(wheel->modifiers() & Qt::ControlModifier) || !view_) break;
      if (ZoomControlEnabled && !ZoomControlEnabled()) return true;
      const double before = view_->zoomFactor();
      QPointer<QWebEngineView> view = view_;
      // Chromium applies the zoom later; compare once it has.
      QTimer::singleShot(100, this, [this, view, before] {
        if (view && view->zoomFactor() != before && OnZoomChanged) OnZoomChanged();
      });
      break;
    }
    default: break;
  }
  return QObject::eventFilter(watched, event);
}
