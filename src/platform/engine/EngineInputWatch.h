#pragma once
// Watches the real input a view receives: the last mouse or key press (for
// the user-gesture flags), Ctrl+wheel zooming, which Qt does silently, and
// Esc, which the page's full screen needs its host to act on. It
// also keeps the page's focus in step with the widget's after a popup (a menu)
// closed onto the view, which Qt would otherwise leave the page unaware of.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QWebEngineView;

class EngineInputWatch : public QObject {
  Q_OBJECT

 public:
  explicit EngineInputWatch(QWebEngineView* view);
  // Milliseconds since the last press on the view; -1 when there was none.
  qint64 SinceLastGesture() const;

  std::function<bool()> ZoomControlEnabled;
  std::function<void()> OnZoomChanged;
  // Esc pressed on the view; true when it was taken, so the page never sees it.
  std::function<bool()> OnEscape;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Watch(QObject* object);
  // Hands the widget's focus to the page once more, so that a later loss of
  // the focus reaches the page too.
  void RefreshFocus();
  QPointer<QWebEngineView> view_;
  QElapsedTimer lastGesture_;
  // The widget that took the focus back from a popup while the popup's window
  // still held the window focus: the page's focus state lags behind it.
  QPointer<QWidget> focusBehind_;
};
