#pragma once
// The status line of a view: the address of the hovered link, at the bottom
// left, while the status bar setting is on.
#include <QLabel>

class EngineStatusLine : public QLabel {
  Q_OBJECT

 public:
  explicit EngineStatusLine(QWidget* view);
  void ShowLink(const QString& url);
};
