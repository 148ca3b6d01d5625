#pragma once
// Watches the real input a view receives: the last mouse or key press (for
// the user-gesture flags) and Ctrl+wheel zooming, which Qt does silently.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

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

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Watch(QObject* object);
  QPointer<QWebEngineView> view_;
  QElapsedTimer lastGesture_;
};
