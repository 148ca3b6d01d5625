#pragma once
// The runtime's own sign of downloads nobody took over: a bar at the bottom
// of the view with one line per download (its progress, then where it went).
#include <QFrame>
#include <QPointer>
#include <vector>

class QLabel;
class QVBoxLayout;

class EngineDownloadBar : public QFrame {
  Q_OBJECT

 public:
  explicit EngineDownloadBar(QWidget* view);
  // A new line, shown at once; answers its number.
  int AddLine(const QString& text);
  void SetLine(int line, const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Place();
  QVBoxLayout* lines_;
  std::vector<QPointer<QLabel>> labels_;
};
