/*
 * Keeps a container's children, lays out the aligned ones and maintains the tab order. Every child
 * is listed in controls_ in insertion order, and each child that is itself a container is also
 * listed in tabList_, whose order is the tab order. A child's widget is reparented into
 * ClientWidget. Inserting, removing or changing a child runs Realign when the child is aligned,
 * then ControlsChanged. The aligning_ and destroying flags keep the layout from re-entering or
 * running during teardown. Qt's focus chain is rebuilt from the depth-first tab list of the root
 * window.
 */
#include "ui/WinControl.h"

#include <QWidget>
#include <algorithm>

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
  auto* w = new QWidget;
  w->setFocusPolicy(Qt::NoFocus);
  SetWidget(w);
}

TWinControl::~TWinControl() {
  // Marking destruction first makes Realign, ChildChanged and UpdateTabChain do nothing, and makes
  // RemoveControl skip the layout work, while owned components are freed.
  SetDestroying();
  DestroyComponents();
  // Children owned elsewhere keep their widgets: take them off this one.
  while (!controls_.empty()) {
    // Clearing parent_ below leaves no remaining child pointing at the control being destroyed.
    TControl* c = controls_.back();
    controls_.pop_back();
    if (c->widget_) {
      c->widget_->hide();
      c->widget_->setParent(nullptr);
    }
    c->parent_ = nullptr;
  }
  tabList_.clear();
}

QWidget* TWinControl::ClientWidget() const { return Widget(); }

RECT TWinControl::AlignRect() const { return RECT{0, 0, ClientWidth(), ClientHeight()}; }

void TWinControl::InsertControl(TControl* c) {
  controls_.push_back(c);
  c->parent_ = this;
  // Only container children join the tab list, at its end, so a new one tabs after its existing
  // siblings.
  if (auto* wc = dynamic_cast<TWinControl*>(c)) tabList_.push_back(wc);
  if (c->widget_) {
    c->widget_->setParent(ClientWidget());
    // Geometry and visibility are applied after reparenting because setParent hides a widget.
    c->ApplyGeometry();
    c->widget_->setVisible(c->visible_);
  }
  if (c->align_ != alNone) Realign();
  ControlsChanged();
  UpdateTabChain();
}

void TWinControl::RemoveControl(TControl* c) {
  auto it = std::find(controls_.begin(), controls_.end(), c);
  if (it == controls_.end()) return;
  controls_.erase(it);
  auto t = std::find(tabList_.begin(), tabList_.end(), c);
  if (t != tabList_.end()) tabList_.erase(t);
  c->parent_ = nullptr;
  if (c->widget_ && !Destroying()) {
    c->widget_->hide();
    c->widget_->setParent(nullptr);
  }
  if (Destroying()) return;
  if (c->align_ != alNone) Realign();
  ControlsChanged();
}

void TWinControl::ChildChanged(TControl* c) {
  // aligning_ stops the SetBounds calls made inside Realign from starting another layout through
  // this path.
  if (Destroying() || aligning_) return;
  if (c->align_ != alNone) Realign();
  ControlsChanged();
}

void TWinControl::Resized() { Realign(); }

void TWinControl::Realign() {
  if (aligning_ || Destroying()) return;
  aligning_ = true;
  RECT r = AlignRect();
  // place handles one alignment at a time and shrinks r as it goes, with thickness taken from the
  // explicit sizes. Example: in a 400 by 300 area, a top control 30 high and a left control 100
  // wide leave a client control at (100, 30), sized 300 by 270.
  auto place = [&](TAlign which) {
    for (TControl* c : controls_) {
      if (c->align_ != which || !c->visible_) continue;
      int w = c->explicitWidth_, h = c->explicitHeight_;
      switch (which) {
        case alTop:
          c->SetBounds(r.left, r.top, r.right - r.left, h);
          r.top += h;
          break;
        case alBottom:
          c->SetBounds(r.left, r.bottom - h, r.right - r.left, h);
          r.bottom -= h;
          break;
        case alLeft:
          c->SetBounds(r.left, r.top, w, r.bottom - r.top);
          r.left += w;
          break;
        case alRight:
          c->SetBounds(r.right - w, r.top, w, r.bottom - r.top);
          r.right -= w;
          break;
        case alClient: c->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top); break;
        default: break;
      }
    }
  };
  // Top and bottom go first, so they span the full width and the left and right controls fit
  // between them.
  place(alTop);
  place(alBottom);
  place(alLeft);
  place(alRight);
  place(alClient);
  aligning_ = false;
  ControlsChanged();
}

int TWinControl::TabOrder() const {
  TWinControl* p = Parent();
  if (!p) return -1;
  auto it = std::find(p->tabList_.begin(), p->tabList_.end(), this);
  return it == p->tabList_.end() ? -1 : static_cast<int>(it - p->tabList_.begin());
}

void TWinControl::SetTabOrder(int order) {
  TWinControl* p = Parent();
  if (!p) return;
  auto& list = p->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // The list is clamped after removal, so any order above the sibling count puts the control last:
  // order 9 among three others inserts at 3.
  order = std::clamp(order, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + order, this);
  UpdateTabChain();
}

void TWinControl::SetTabStop(bool v) {
  tabStop_ = v;
  QWidget* w = Widget();
  // A widget with NoFocus keeps it. Others get StrongFocus as a tab stop and ClickFocus otherwise,
  // so they can still take the focus by mouse.
  if (w && w->focusPolicy() != Qt::NoFocus) w->setFocusPolicy(v ? Qt::StrongFocus : Qt::ClickFocus);
  UpdateTabChain();
}

bool TWinControl::CanFocus() const {
  QWidget* w = Widget();
  if (!w || w->focusPolicy() == Qt::NoFocus) return false;
  // The control and every one of its ancestors must be visible and enabled.
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

void TWinControl::SetFocus() { TControl::SetFocus(); }

// Each container is listed before its own children, giving a depth-first pre-order.
void TWinControl::CollectTabOrder(std::vector<TWinControl*>& out) const {
  for (TWinControl* c : tabList_) {
    out.push_back(c);
    c->CollectTabOrder(out);
  }
}

std::vector<TWinControl*> TWinControl::TabOrderList() const {
  std::vector<TWinControl*> out;
  CollectTabOrder(out);
  return out;
}

TWinControl* TWinControl::FindNextControl(TWinControl* cur, bool goForward, bool checkTabStop, bool checkParent) const {
  std::vector<TWinControl*> list = TabOrderList();
  if (list.empty()) return nullptr;
  int n = static_cast<int>(list.size());
  auto found = std::find(list.begin(), list.end(), cur);
  // When cur is absent, the start is set so that the first step lands on the first control going
  // forward (from n-1) or on the last going back (from 0).
  int start = found == list.end() ? (goForward ? n - 1 : 0) : static_cast<int>(found - list.begin());
  int i = start;
  // Walk once round; cur itself counts last, as the library's search does.
  for (int step = 0; step < n; ++step) {
    // Example: with n 4 and cur at index 3 going forward, the search tries indices 0, 1, 2, and
    // then 3 itself.
    i = goForward ? (i + 1) % n : (i + n - 1) % n;
    TWinControl* c = list[static_cast<size_t>(i)];
    if (c->CanFocus() && (!checkTabStop || c->TabStop()) && (!checkParent || c->Parent() == this)) return c;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* cur, bool goForward, bool checkTabStop) {
  // checkParent is false, so any descendant can receive the focus, not only a direct child.
  if (TWinControl* next = FindNextControl(cur, goForward, checkTabStop, false)) next->SetFocus();
}

TWinControl* TWinControl::Root() {
  TWinControl* r = this;
  while (r->Parent()) r = r->Parent();
  return r;
}

void TWinControl::UpdateTabChain() {
  if (Destroying()) return;
  // The chain is rebuilt for the whole window from its root, because the controls of nested
  // containers share one Qt tab order.
  TWinControl* root = Root();
  QWidget* prev = nullptr;
  for (TWinControl* c : root->TabOrderList()) {
    QWidget* w = c->Widget();
    // Controls that take no focus or are not tab stops are left out of the chain.
    if (!w || w->focusPolicy() == Qt::NoFocus || !c->TabStop()) continue;
    if (prev) QWidget::setTabOrder(prev, w);
    prev = w;
  }
}
