/*
 * Holds a control's bounds, alignment, visibility, font and color, and pushes each change onto the
 * Qt widget it owns. A bounds change tells the parent, which lays out its aligned children, and a
 * size change also calls Resized. A widget gets placed and shown only while the control has a
 * parent.
 */
#include "ui/Control.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "qt/QtText.h"
#include "qt/WindowHandle.h"
#include "ui/WinControl.h"

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  font_.OnChange = [this] { ApplyFont(); };
}

TControl::~TControl() {
  SetDestroying();
  if (parent_) parent_->RemoveControl(this);
  // The widget belongs to the control and dies with it.
  delete widget_;
  widget_ = nullptr;
}

void TControl::SetWidget(QWidget* w) {
  // Re-adopting the same widget would delete it below.
  if (widget_ == w) return;
  QWidget* old = widget_;
  widget_ = w;
  // Without a parent the widget keeps its own parent and visibility; SetParent places it later.
  if (parent_ && widget_) {
    widget_->setParent(parent_->ClientWidget());
    ApplyGeometry();
    widget_->setVisible(visible_);
  }
  if (widget_) widget_->setEnabled(enabled_);
  // The old widget goes only after the new one has taken over the settings.
  delete old;
  ApplyFont();
  ApplyColor();
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_) parent_->RemoveControl(this);
  if (parent) parent->InsertControl(this);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  bool sized = AWidth != width_ || AHeight != height_;
  bool moved = ALeft != left_ || ATop != top_;
  // Sizes set by the parent's alignment are not remembered as given sizes: with width 100 given
  // and a stretch to 300, explicitWidth_ stays 100.
  if (!parent_ || !parent_->aligning_) {
    if (AWidth != width_) explicitWidth_ = AWidth;
    if (AHeight != height_) explicitHeight_ = AHeight;
  }
  // No change means no geometry update, no ChildChanged and no Resized.
  if (!sized && !moved) return;
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  ApplyGeometry();
  if (parent_) parent_->ChildChanged(this);
  if (sized) Resized();
}

void TControl::ApplyGeometry() {
  if (!widget_) return;
  // A negative width or height stays in the control's fields, but the widget gets zero.
  widget_->setGeometry(left_, top_, std::max(0, width_), std::max(0, height_));
}

// The widget already has this size, so no geometry is pushed back and the parent is not told.
void TControl::WidgetResized(int w, int h) {
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  Resized();
}

void TControl::SetAlign(TAlign align) {
  if (align == align_) return;
  align_ = align;
  if (parent_) parent_->ChildChanged(this);
}

void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  // An unparented control only records the flag; its widget is shown or hidden on adoption.
  if (widget_ && parent_) widget_->setVisible(v);
  if (parent_) parent_->ChildChanged(this);
}

void TControl::SetEnabled(bool v) {
  enabled_ = v;
  if (widget_) widget_->setEnabled(v);
}

int TControl::ClientWidth() const { return Width(); }
int TControl::ClientHeight() const { return Height(); }
// Adds the frame, the outer size minus the client size: Width 120 with ClientWidth 100 and
// SetClientWidth(80) gives Width 100. Here both sizes are equal, so the frame is zero.
void TControl::SetClientWidth(int w) { SetWidth(w + Width() - ClientWidth()); }
void TControl::SetClientHeight(int h) { SetHeight(h + Height() - ClientHeight()); }

QWidget* TControl::ClientArea() const {
  // A windowed control maps through its client widget, any other through its own widget.
  if (auto* wc = dynamic_cast<const TWinControl*>(this)) return wc->ClientWidget();
  return widget_;
}

POINT TControl::ClientToScreen(const POINT& p) const {
  QWidget* area = ClientArea();
  // With no widget the point comes back unchanged.
  if (!area) return p;
  QPoint g = area->mapToGlobal(QPoint(p.x, p.y));
  return POINT{g.x(), g.y()};
}

POINT TControl::ScreenToClient(const POINT& p) const {
  QWidget* area = ClientArea();
  if (!area) return p;
  QPoint l = area->mapFromGlobal(QPoint(p.x, p.y));
  return POINT{l.x(), l.y()};
}

int TControl::GetSystemMetrics(int index) const {
  switch (index) {
    case SM_CYCAPTION: {
      QStyle* style = widget_ ? widget_->style() : QApplication::style();
      return style ? style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, widget_) : 0;
    }
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
      QScreen* s = QGuiApplication::primaryScreen();
      if (!s) return 0;
      return index == SM_CXSCREEN ? s->geometry().width() : s->geometry().height();
    }
    // Any other index gives 0.
    default: return 0;
  }
}

HWND TControl::Handle() const { return WindowHandle::Of(widget_); }

bool TControl::HandleAllocated() const { return WindowHandle::Allocated(widget_); }

void TControl::SetFocus() {
  if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

bool TControl::Focused() const {
  if (!widget_) return false;
  QWidget* f = QApplication::focusWidget();
  // Counts as focused when the focus sits in the widget, in its focus proxy or in any of its
  // descendants.
  return f && (f == widget_ || widget_->focusProxy() == f || widget_->isAncestorOf(f));
}

void TControl::SetColor(TColor c) {
  color_ = c;
  ApplyColor();
}

void TControl::SetHint(const String& h) {
  hint_ = h;
  if (widget_) widget_->setToolTip(ToQString(h));
}

void TControl::ApplyFont() {
  if (!widget_) return;
  QFont f = widget_->font();
  // An empty name, a zero height or a zero size leaves that part of the widget's font; the
  // height's sign is dropped.
  if (!font_.Name().empty()) f.setFamily(ToQString(font_.Name()));
  if (font_.Height() != 0) f.setPixelSize(std::abs(font_.Height()));
  // Applied after the pixel size, so a point size wins when both are set.
  if (font_.Size() != 0) f.setPointSize(font_.Size());
  widget_->setFont(f);
}

void TControl::ApplyColor() {
  // clDefault leaves the widget's palette untouched.
  if (!widget_ || color_ == clDefault) return;
  QPalette pal = widget_->palette();
  QColor qc;
  uint32_t c = static_cast<uint32_t>(color_);
  // With the top byte all set, the low byte picks a palette role to copy, and any unknown value
  // picks Window.
  if ((c & 0xFF000000u) == 0xFF000000u) {
    switch (c & 0xFFu) {
      case 0x0F: qc = pal.color(QPalette::Button); break;
      case 0x05: qc = pal.color(QPalette::Base); break;
      case 0x08: qc = pal.color(QPalette::Text); break;
      case 0x18: qc = pal.color(QPalette::ToolTipBase); break;
      default: qc = pal.color(QPalette::Window); break;
    }
  } else {
    // Red is the low byte, then green, then blue: 0x0000FF gives red 255.
    qc = QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  }
  pal.setColor(QPalette::Window, qc);
  widget_->setPalette(pal);
  // Only the Window role is changed; without auto fill the background would not be painted with
  // it.
  widget_->setAutoFillBackground(true);
}
