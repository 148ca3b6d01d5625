/*
 * Lays tool-bar controls out in a row and pushes the bar's button size and caption style onto
 * every child that is a tool button. Adding or removing controls, and resizing the bar, all end in
 * ArrangeControls.
 */
#include "ui/ToolBar.h"

#include <QToolButton>
#include <QWidget>

#include "ui/ToolButton.h"

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 150, 29);
  SetAlign(alTop);
}

void TToolBar::SetButtonWidth(int w) {
  buttonWidth_ = w;
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* b = dynamic_cast<TToolButton*>(Controls(i))) b->SetWidth(w);
  ArrangeControls();
}

// Positions in the row depend only on widths, so no rearranging is started here.
void TToolBar::SetButtonHeight(int h) {
  buttonHeight_ = h;
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* b = dynamic_cast<TToolButton*>(Controls(i))) b->SetHeight(h);
}

void TToolBar::SetShowCaptions(bool v) {
  showCaptions_ = v;
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* b = dynamic_cast<TToolButton*>(Controls(i)))
      static_cast<QToolButton*>(b->Widget())->setToolButtonStyle(v ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
}

int TToolBar::ButtonCount() const {
  int n = 0;
  for (int i = 0; i < ControlCount(); ++i)
    if (dynamic_cast<TToolButton*>(Controls(i))) ++n;
  return n;
}

TToolButton* TToolBar::Buttons(int index) const {
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* b = dynamic_cast<TToolButton*>(Controls(i)))
      if (index-- == 0) return b;
  return nullptr;
}

void TToolBar::ArrangeControls() {
  // The flag stops the SetBounds calls below from re-entering this method through change
  // notifications.
  if (arranging_ || Destroying()) return;
  arranging_ = true;
  int x = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible()) continue;
    // Each control keeps its own top and size, and only its left edge is set: widths 23, 23 and 8
    // put the controls at 0, 23 and 46.
    c->SetBounds(x, c->Top(), c->Width(), c->Height());
    x += c->Width();
  }
  arranging_ = false;
}

void TToolBar::ControlsChanged() { ArrangeControls(); }

void TToolBar::Resized() {
  TWinControl::Resized();
  ArrangeControls();
}
