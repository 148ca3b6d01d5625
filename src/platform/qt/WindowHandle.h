#pragma once
// Window handles. Windows hand out their native id. A child widget is given
// an id of its own instead: a native child would make each of its ancestors
// native as well, and Qt then repaints and composes every one of those
// windows apart, which slows the web view's start by tens of milliseconds.
// Part of the Qt bridge, so the runtime can find a host widget by its handle
// without knowing the class library.
#include <QApplication>
#include <QVariant>
#include <QWidget>
#include <atomic>

#include "winapi/Windows.h"

namespace WindowHandle {

inline constexpr char kProperty[] = "_tarnwick_window_handle";
// Above any X11 id (29 bits) and any user-space address.
inline constexpr HWND kOwnIdBit = HWND(1) << 62;

// The handle of a widget: the native id of a window or of a widget that is
// native already, an id of its own for any other widget (stable for its life).
inline HWND Of(QWidget* widget) {
  if (!widget) return 0;
  if (widget->isWindow() || widget->internalWinId()) return static_cast<HWND>(widget->winId());
  const QVariant kept = widget->property(kProperty);
  if (kept.isValid()) return static_cast<HWND>(kept.toULongLong());
  static std::atomic<HWND> next{0};
  const HWND id = kOwnIdBit | ++next;
  widget->setProperty(kProperty, QVariant::fromValue<qulonglong>(id));
  return id;
}

inline bool Allocated(const QWidget* widget) {
  return widget && (widget->internalWinId() != 0 || widget->property(kProperty).isValid());
}

// The living widget a handle stands for, or null.
inline QWidget* Find(HWND handle) {
  if (!handle) return nullptr;
  if (!(handle & kOwnIdBit)) return QWidget::find(static_cast<WId>(handle));
  for (QWidget* widget : QApplication::allWidgets()) {
    const QVariant kept = widget->property(kProperty);
    if (kept.isValid() && static_cast<HWND>(kept.toULongLong()) == handle) return widget;
  }
  return nullptr;
}

}  // namespace WindowHandle
