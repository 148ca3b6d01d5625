/*
 * Implements a draggable bar that resizes the neighbouring control sharing its alignment. The
 * private widget turns mouse drags into pixel deltas along the splitter's axis and hands them to
 * MoveBy. MoveBy finds the neighbour with FindControl, then clamps the new size between the
 * minimum and what the client-aligned sibling can spare.
 */
#include "ui/Splitter.h"

#include <QMouseEvent>
#include <QWidget>
#include <algorithm>

#include "ui/WinControl.h"

namespace {
class SplitterWidget : public QWidget {
 public:
  explicit SplitterWidget(TSplitter* owner) : owner_(owner) {}

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    dragging_ = true;
    // Global coordinates are used so that the bar's own movement, as its neighbour resizes, does
    // not feed into the next delta.
    last_ = e->globalPosition().toPoint();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!dragging_) return;
    QPoint now = e->globalPosition().toPoint();
    bool vertical = owner_->Align() == alTop || owner_->Align() == alBottom;
    int delta = vertical ? now.y() - last_.y() : now.x() - last_.x();
    if (delta != 0) owner_->MoveBy(delta);
    last_ = now;
  }
  void mouseReleaseEvent(QMouseEvent*) override { dragging_ = false; }
  void enterEvent(QEnterEvent*) override {
    bool vertical = owner_->Align() == alTop || owner_->Align() == alBottom;
    setCursor(vertical ? Qt::SizeVerCursor : Qt::SizeHorCursor);
  }

 private:
  TSplitter* owner_;
  bool dragging_ = false;
  QPoint last_;
};
}  // namespace

TSplitter::TSplitter(TComponent* AOwner) : TControl(AOwner) {
  auto* w = new SplitterWidget(this);
  w->setCursor(Qt::SizeHorCursor);
  SetWidget(w);
  SetBounds(0, 0, 3, 100);
  SetAlign(alLeft);
}

TControl* TSplitter::FindControl() const {
  TWinControl* p = Parent();
  if (!p) return nullptr;
  for (int i = 0; i < p->ControlCount(); ++i) {
    TControl* c = p->Controls(i);
    // A neighbour must be a visible sibling with the same alignment whose edge touches this bar on
    // the aligned side.
    if (c == this || !c->Visible() || c->Align() != Align()) continue;
    switch (Align()) {
      case alBottom:
        if (c->Top() == Top() + Height()) return c;
        break;
      case alTop:
        if (c->Top() + c->Height() == Top()) return c;
        break;
      case alLeft:
        if (c->Left() + c->Width() == Left()) return c;
        break;
      case alRight:
        if (c->Left() == Left() + Width()) return c;
        break;
      default: break;
    }
  }
  return nullptr;
}

void TSplitter::MoveBy(int delta) {
  TControl* c = FindControl();
  TWinControl* p = Parent();
  if (!c || !p) return;
  bool vertical = Align() == alTop || Align() == alBottom;
  // Top and left neighbours sit before the bar, so dragging down or right grows them; bottom and
  // right neighbours shrink instead.
  bool grows = Align() == alTop || Align() == alLeft;
  int size = vertical ? c->Height() : c->Width();
  // The room the client-aligned neighbour can give up.
  int room = 0;
  for (int i = 0; i < p->ControlCount(); ++i) {
    TControl* o = p->Controls(i);
    if (o->Align() == alClient && o->Visible()) room = std::max(0, (vertical ? o->Height() : o->Width()) - minSize_);
  }
  int wanted = grows ? size + delta : size - delta;
  // Example: width 100, minSize_ 30, and a client sibling 150 wide, so room is 120. A delta of 200
  // on a left splitter wants 300 and is cut to 220. The lower bound is the smaller of minSize_ and
  // the current size, so a neighbour already under 30 is not forced larger.
  wanted = std::clamp(wanted, std::min(minSize_, size), size + room);
  if (wanted == size) return;
  if (vertical)
    c->SetHeight(wanted);
  else
    c->SetWidth(wanted);
}
