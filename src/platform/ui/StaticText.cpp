/*
 * Wraps a non-focusable, top-left aligned QLabel that starts at 65 by 17 pixels; the caption is
 * read from and written to the label's text directly.
 */
#include "ui/StaticText.h"

#include <QLabel>

#include "qt/QtText.h"

TStaticText::TStaticText(TComponent* AOwner) : TWinControl(AOwner) {
  auto* label = new QLabel;
  label->setFocusPolicy(Qt::NoFocus);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SetWidget(label);
  SetBounds(0, 0, 65, 17);
}

String TStaticText::Caption() const { return FromQString(static_cast<QLabel*>(Widget())->text()); }

void TStaticText::SetCaption(const String& c) { static_cast<QLabel*>(Widget())->setText(ToQString(c)); }
