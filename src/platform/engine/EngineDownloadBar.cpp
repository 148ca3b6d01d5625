#include "engine/EngineDownloadBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

EngineDownloadBar::EngineDownloadBar(QWidget* view) : QFrame(view) {
  setObjectName(QStringLiteral("EngineDownloadBar"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 3, 3, 3);
  lines_ = new QVBoxLayout;
  lines_->setSpacing(1);
  row->addLayout(lines_, 1);
  auto* close = new QToolButton(this);
  close->setObjectName(QStringLiteral("EngineDownloadBarClose"));
  close->setText(QStringLiteral("\u00D7"));
  close->setAutoRaise(true);
  row->addWidget(close, 0, Qt::AlignTop);
  connect(close, &QToolButton::clicked, this, &QWidget::hide);
  view->installEventFilter(this);
  hide();
}

int EngineDownloadBar::AddLine(const QString& text) {
  auto* label = new QLabel(text, this);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lines_->addWidget(label);
  labels_.emplace_back(label);
  Place();
  show();
  raise();
  return static_cast<int>(labels_.size()) - 1;
}

void EngineDownloadBar::SetLine(int line, const QString& text) {
  if (line < 0 || line >= static_cast<int>(labels_.size()) || !labels_[static_cast<size_t>(line)]) return;
  labels_[static_cast<size_t>(line)]->setText(text);
}

bool EngineDownloadBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) Place();
  return QFrame::eventFilter(watched, event);
}

void EngineDownloadBar::Place() {
  QWidget* view = parentWidget();
  if (!view) return;
  const int h = sizeHint().height();
  setGeometry(0, view->height() - h, view->width(), h);
}
