/*
 * Implements a panel as a QFrame that draws its caption centred over the frame. The two bevel cuts
 * and the width are folded into a single QFrame style and line width. AlignRect uses the same
 * inset, so children lie inside the bevels, and each bevel change re-aligns them.
 */
#include "ui/Panel.h"

#include <QFrame>
#include <QPainter>

#include "qt/QtText.h"

namespace {
class PanelWidget : public QFrame {
 public:
  QString caption;

 protected:
  // The frame is painted first and the caption on top of it, within the contents rect. An empty
  // caption draws nothing.
  void paintEvent(QPaintEvent* e) override {
    QFrame::paintEvent(e);
    if (caption.isEmpty()) return;
    QPainter p(this);
    p.drawText(contentsRect(), Qt::AlignCenter, caption);
  }
};
}  // namespace

// The panel takes no keyboard focus and starts at 185 by 41.
TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) {
  SetWidget(new PanelWidget);
  Widget()->setFocusPolicy(Qt::NoFocus);
  ApplyBevel();
  SetBounds(0, 0, 185, 41);
}

void TPanel::SetBevelOuter(TBevelCut b) {
  bevelOuter_ = b;
  ApplyBevel();
}

void TPanel::SetBevelInner(TBevelCut b) {
  bevelInner_ = b;
  ApplyBevel();
}

void TPanel::SetBevelWidth(int w) {
  bevelWidth_ = w;
  ApplyBevel();
}

void TPanel::SetCaption(const String& c) {
  caption_ = c;
  // This cast holds because the constructor installed a PanelWidget.
  auto* w = static_cast<PanelWidget*>(Widget());
  w->caption = ToQString(c);
  w->update();
}

void TPanel::ApplyBevel() {
  auto* w = static_cast<QFrame*>(Widget());
  int width = (bevelOuter_ != bvNone ? bevelWidth_ : 0) + (bevelInner_ != bvNone ? bevelWidth_ : 0);
  if (width == 0) {
    w->setFrameStyle(QFrame::NoFrame);
  } else {
    TBevelCut shown = bevelOuter_ != bvNone ? bevelOuter_ : bevelInner_;
    w->setFrameStyle(QFrame::Panel | (shown == bvLowered ? QFrame::Sunken : QFrame::Raised));
    w->setLineWidth(width);
  }
  Realign();
}

RECT TPanel::AlignRect() const {
  int inset = (bevelOuter_ != bvNone ? bevelWidth_ : 0) + (bevelInner_ != bvNone ? bevelWidth_ : 0);
  // The inset equals the frame's line width. For example, at 185 by 41 with one bevel of width 1,
  // the result is {1, 1, 184, 40}.
  return RECT{inset, inset, ClientWidth() - inset, ClientHeight() - inset};
}
