/*
 * Shows hint text in a QLabel that is a frameless, tooltip-style top-level window and never takes
 * focus. CalcHintRect measures the text with the label's own font to size the box. ActivateHint
 * then sets the text, moves the label to the given rectangle and shows it above other windows.
 * ReleaseHandle hides it again. The measuring margins are the same as the label's contents
 * margins, so the measured box fits the drawn text.
 */
#include "ui/HintWindow.h"

#include <QFontMetrics>
#include <QLabel>
#include <climits>

#include "qt/QtText.h"

namespace {
// Room around the text: the border and a small margin.
constexpr int kMarginX = 4;
constexpr int kMarginY = 2;
}  // namespace

THintWindow::THintWindow(TComponent* AOwner) : TWinControl(AOwner) {
  auto* label = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  label->setAttribute(Qt::WA_ShowWithoutActivating);
  label->setFocusPolicy(Qt::NoFocus);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setMargin(0);
  label->setContentsMargins(kMarginX, kMarginY, kMarginX, kMarginY);
  label->setFrameStyle(QFrame::Box | QFrame::Plain);
  label->setLineWidth(0);
  label->setAutoFillBackground(true);
  QPalette pal = label->palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
  pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
  label->setPalette(pal);
  SetWidget(label);
}

RECT THintWindow::CalcHintRect(int MaxWidth, const String& AHint, void*) {
  QFontMetrics fm(Widget()->font());
  // The wrap width leaves out the left and right margins and is at least 1, so a tiny MaxWidth
  // still measures; for example, MaxWidth 100 wraps at 92.
  int textWidth = std::max(1, MaxWidth - 2 * kMarginX);
  QRect r = fm.boundingRect(QRect(0, 0, textWidth, INT_MAX / 2), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                            ToQString(AHint));
  return RECT{0, 0, r.width() + 2 * kMarginX, r.height() + 2 * kMarginY};
}

void THintWindow::ActivateHint(const RECT& Rect, const String& AHint) {
  auto* label = static_cast<QLabel*>(Widget());
  label->setText(ToQString(AHint));
  SetBounds(Rect.left, Rect.top, Rect.right - Rect.left, Rect.bottom - Rect.top);
  label->show();
  label->raise();
}

void THintWindow::ReleaseHandle() { Widget()->hide(); }

String THintWindow::Caption() const { return FromQString(static_cast<QLabel*>(Widget())->text()); }

bool THintWindow::IsVisible() const { return Widget()->isVisible(); }
