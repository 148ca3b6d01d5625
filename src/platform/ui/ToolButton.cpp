/*
 * Wraps an auto-raised, non-focusable QToolButton whose clicked signal runs Click through
 * GuardedCall unless the control is being destroyed. Placing the button on a tool bar takes on the
 * bar's caption style and button size.
 */
#include "ui/ToolButton.h"

#include <QToolButton>

#include "qt/QtText.h"
#include "ui/HandlerGuard_p.h"
#include "ui/ToolBar.h"

TToolButton::TToolButton(TComponent* AOwner) : TControl(AOwner) {
  auto* b = new QToolButton;
  b->setFocusPolicy(Qt::NoFocus);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setAutoRaise(true);
  // The widget is the connection's context, so the connection ends when the widget is destroyed.
  QObject::connect(b, &QToolButton::clicked, b, [this] {
    if (!Destroying()) GuardedCall([this] { Click(); });
  });
  SetWidget(b);
  SetBounds(0, 0, 23, 22);
}

String TToolButton::Caption() const { return FromQString(static_cast<QToolButton*>(Widget())->text()); }

void TToolButton::SetCaption(const String& c) { static_cast<QToolButton*>(Widget())->setText(ToQString(c)); }

void TToolButton::SetParent(TWinControl* parent) {
  TControl::SetParent(parent);
  if (auto* bar = dynamic_cast<TToolBar*>(parent)) {
    static_cast<QToolButton*>(Widget())->setToolButtonStyle(bar->ShowCaptions() ? Qt::ToolButtonTextOnly
                                                                                : Qt::ToolButtonIconOnly);
    // Only the size comes from the bar; the bar's own arranging sets the left edge.
    SetBounds(Left(), Top(), bar->ButtonWidth(), bar->ButtonHeight());
  }
}

void TToolButton::Click() {
  if (OnClick) OnClick(this);
}
