#pragma once
// The runtime's own sign of downloads: a bar at the bottom of the view with
// one line per download (its progress, then where it went, or why it failed
// and where its data is). It follows each download through its operation's
// events, as a host does. A line wraps, anywhere a word is wider than the
// bar, so a long path stays whole and readable within the view.
#include <QFrame>
#include <QPointer>
#include <QString>

#include "webview/WebView2.h"

class EngineDownloadBarLine;
class QVBoxLayout;

// A byte count as the bar and its messages give it ("3.0 MB").
QString DownloadSize(qint64 bytes);

class EngineDownloadBar : public QFrame {
  Q_OBJECT

 public:
  explicit EngineDownloadBar(QWidget* view);
  // From now on the download's line follows its operation's events: its
  // progress and where it went when `shown`, otherwise only a failure.
  void Follow(ICoreWebView2DownloadOperation* operation, bool shown);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  EngineDownloadBarLine* AddLine(const QString& text);
  void Place();
  QVBoxLayout* lines_;
};
