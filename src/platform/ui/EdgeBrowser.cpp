/*
 * Ties the web view to the control: once parented, it hosts in the control's widget and follows
 * each resize.
 */
#include "ui/EdgeBrowser.h"

#include <QWidget>
#include <algorithm>

TEdgeBrowser::TEdgeBrowser(TComponent* AOwner) : TWinControl(AOwner) {
  Widget()->setFocusPolicy(Qt::StrongFocus);
  SetTabStop(true);
  // A new browser starts at 100 by 100.
  SetBounds(0, 0, 100, 100);
}

TEdgeBrowser::~TEdgeBrowser() { SetDestroying(); }

void TEdgeBrowser::SetParent(TWinControl* parent) {
  TWinControl::SetParent(parent);
  if (!parent) return;
  // The runtime draws into this control's widget, found by its handle.
  SetHostWindow(Handle());
  // The host covers the widget from its corner, with negative sizes clamped to zero.
  SetHostBounds(RECT{0, 0, std::max(0, Width()), std::max(0, Height())});
}

void TEdgeBrowser::Resized() {
  TWinControl::Resized();
  SetHostBounds(RECT{0, 0, std::max(0, Width()), std::max(0, Height())});
}

void TEdgeBrowser::SetFocus() {
  TWinControl::SetFocus();
  MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}
