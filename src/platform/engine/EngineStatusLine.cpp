/*
 * A hidden, mouse-transparent label over the view; ShowLink hides it for an empty address or shows
 * the address elided in the middle to half the view's width at the bottom left.
 */
#include "engine/EngineStatusLine.h"

#include "engine/EngineCaptureQueue.h"

EngineStatusLine::EngineStatusLine(QWidget* view) : QLabel(view) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAutoFillBackground(true);
  setMargin(2);
  EngineCaptureQueue::MarkOverlay(this);
  hide();
}

void EngineStatusLine::ShowLink(const QString& url) {
  if (url.isEmpty()) {
    hide();
    return;
  }
  setText(fontMetrics().elidedText(url, Qt::ElideMiddle, parentWidget()->width() / 2));
  adjustSize();
  move(0, parentWidget()->height() - height());
  raise();
  show();
}
