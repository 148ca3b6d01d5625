#pragma once
// What an open dialog shows a person: where it lies on its screen, where its
// buttons are, and the text it shows whole.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>
#include <string>
#include <vector>

struct ShownDialog {
  QRect room;   // the screen's available area
  QRect frame;  // the dialog with its frame
  std::vector<QRect> buttons;
  // The text as drawn: a text view's lines, or a label's text as assistive
  // tools read it (without the "&" a label with a buddy draws as a mnemonic);
  // empty when a label cuts it, a word wider than the label running out of it.
  QString text;
  bool scrolls = false;  // the text scrolls: it is taller than the room

  static ShownDialog Of(QWidget* dialog) {
    ShownDialog shown;
    shown.room = dialog->screen()->availableGeometry();
    shown.frame = dialog->frameGeometry();
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
      if (b->isVisible()) shown.buttons.push_back(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()));
    for (QAbstractScrollArea* area : dialog->findChildren<QAbstractScrollArea*>())
      shown.scrolls = shown.scrolls || (area->isVisible() && area->verticalScrollBar()->isVisible());
    for (QPlainTextEdit* view : dialog->findChildren<QPlainTextEdit*>())
      if (view->isVisible()) shown.text = view->toPlainText();
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
      if (!shown.text.isEmpty() || !label->isVisible() || label->text().isEmpty()) continue;
      const QRect all = QFontMetrics(label->font())
                            .boundingRect(QRect(0, 0, label->width(), QWIDGETSIZE_MAX),
                                          Qt::TextWordWrap | Qt::TextExpandTabs, label->text());
      if (all.width() <= label->width() && all.height() <= label->height())
        shown.text = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
    }
    return shown;
  }

  bool OnScreen() const {
    if (!room.contains(frame) || buttons.empty()) return false;
    for (const QRect& b : buttons)
      if (!room.contains(b)) return false;
    return true;
  }
  std::string Where() const {
    return std::to_string(frame.width()) + "x" + std::to_string(frame.height()) + "+" + std::to_string(frame.x()) +
           "+" + std::to_string(frame.y()) + " on " + std::to_string(room.width()) + "x" +
           std::to_string(room.height());
  }
};
