/*
 * Wraps a non-focusable QStatusBar that is bottom-aligned and 19 pixels high by default; the
 * simple text is the bar's current message, set through showMessage.
 */
#include "ui/StatusBar.h"

#include <QStatusBar>

#include "qt/QtText.h"

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner) {
  auto* bar = new QStatusBar;
  bar->setFocusPolicy(Qt::NoFocus);
  SetWidget(bar);
  SetBounds(0, 0, 150, 19);
  SetAlign(alBottom);
}

String TStatusBar::SimpleText() const { return FromQString(static_cast<QStatusBar*>(Widget())->currentMessage()); }

void TStatusBar::SetSimpleText(const String& t) { static_cast<QStatusBar*>(Widget())->showMessage(ToQString(t)); }
