#pragma once
// Dialogs that fit on the screen they open on and show the texts they are
// given as they are: an address with "&" in it, a line far wider than the
// screen, a message taller than it, a caption longer than the text. Part of
// the Qt bridge, so the class library's dialogs and the engine's own script
// dialogs are built alike.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace FittedDialogs {

// A caption as the title bar is to show it: Qt takes "[*]" in a window title
// for its modified mark and drops it, and shows a doubled one once.
inline QString LiteralTitle(QString title) { return title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")); }

inline int TitleBarHeight(const QWidget* dialog) {
  return dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, dialog);
}

// Where a dialog may lie: the available area of its screen (its parent's when
// it has one), less the frame a window manager puts around it, which is not
// known before the window is mapped: a title bar and a thin border.
inline QRect Room(const QWidget* dialog) {
  const QWidget* anchor = dialog->parentWidget() ? dialog->parentWidget()->window() : dialog;
  QScreen* screen = anchor->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  constexpr int kBorder = 4;
  return screen->availableGeometry().adjusted(kBorder, TitleBarHeight(dialog) + kBorder, -kBorder, -kBorder);
}

// The width a title bar needs to show a caption whole: the text in the
// title-bar font, bold as most window managers draw it, and room for the
// window's icon and its three buttons, each about as wide as the bar is high,
// with the bar's padding.
inline int CaptionWidth(const QWidget* dialog, const QString& caption) {
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(caption) + 5 * TitleBarHeight(dialog);
}

// How wide a text may grow before it wraps: the message box's own rule (the
// whole width on a small screen, else 480 pixels less, at most 1000).
inline int TextWidthLimit(const QRect& room) {
  return room.width() <= 1024 ? room.width() : std::min(room.width() - 480, 1000);
}

// A prompt's text: plain (no mnemonic, no markup), wrapped anywhere a line is
// wider than the dialog, scrolled when the room is too low for all of it, and
// selectable with the mouse. The dialog sets its size hint.
class PromptText : public QPlainTextEdit {
 public:
  PromptText(const QString& text, QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFocusPolicy(Qt::ClickFocus);  // as a selectable label: Ctrl+C after a selection, out of the Tab chain
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    setPalette(palette);
    document()->setDocumentMargin(0);
    setPlainText(text);
  }

  // The widest line, unwrapped.
  int NaturalWidth() const {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
      widest = std::max(widest, metrics.horizontalAdvance(block.text()));
    return widest + kSlack;
  }

  // The height of all lines wrapped at `width`, as the edit lays them out;
  // counting stops once it passes `limit`. The lines are wrapped as narrow as
  // they would be beside a scroll bar: an edit laid out with one keeps it
  // when its lines only fit without it.
  int HeightFor(int width, int limit) const {
    const QTextOption option = document()->defaultTextOption();
    const int lineWidth = width - kSlack - verticalScrollBar()->sizeHint().width();
    qreal height = 0;
    for (QTextBlock block = document()->begin(); block.isValid() && height <= limit; block = block.next()) {
      QTextLayout layout(block.text(), font());
      layout.setTextOption(option);
      layout.beginLayout();
      for (QTextLine line = layout.createLine(); line.isValid() && height <= limit; line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(lineWidth);
        height += line.height();
      }
      layout.endLayout();
    }
    // The edit shows its scroll bar unless a pixel is left below the last line.
    return static_cast<int>(std::ceil(height)) + 2 * frameWidth() + 1;
  }

  void SetHint(QSize hint) {
    hint_ = hint;
    updateGeometry();
  }
  QSize sizeHint() const override { return hint_.isValid() ? hint_ : QPlainTextEdit::sizeHint(); }
  QSize minimumSizeHint() const override {
    const QFontMetrics metrics(font());
    return {metrics.averageCharWidth() * 10, std::min(sizeHint().height(), metrics.lineSpacing() * 3)};
  }

 private:
  static constexpr int kSlack = 4;  // the cursor's column and rounding
  QSize hint_;
};

// Gives a prompt's text the height of its lines at `textWidth`, as far as
// the room lets its dialog grow, and returns the dialog's height.
inline int FitTextHeight(QLayout* layout, PromptText* text, int textWidth, const QRect& room) {
  const int full = text->HeightFor(textWidth, room.height());
  text->SetHint({textWidth, full});
  const int others = layout->totalSizeHint().height() - full;
  const int height = std::min(others + full, room.height());
  text->SetHint({textWidth, height - others});
  return height;
}

// A message box at least as wide as its caption needs and never larger than
// its room. Qt's box sizes itself for its text when it is shown and again at
// each layout request; the size this decides at the show holds from then on.
// Where Qt's label would cut the text (a word wider than the box; Qt's label
// wraps at spaces only) or the box would leave the room, the text is shown in
// a prompt's text view instead, which wraps anywhere and scrolls.
class FittedMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    layout()->activate();
    const QRect room = Room(this);
    const int width = std::min(std::max(this->width(), CaptionWidth(this, windowTitle())), room.width());
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : this->height();
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (label && grid && (this->width() > room.width() || height > room.height() || Cuts(label)))
      fitted_ = ShowTextInView(grid, label, room);
    else
      fitted_ = QSize(width, height);
    setFixedSize(fitted_);
    adjustPosition(parentWidget());
  }

  bool event(QEvent* event) override {
    const bool handled = QMessageBox::event(event);
    if (event->type() == QEvent::LayoutRequest && fitted_.isValid()) setFixedSize(fitted_);
    return handled;
  }

 private:
  static bool Cuts(const QLabel* label) {
    const QRect all = QFontMetrics(label->font())
                          .boundingRect(QRect(0, 0, label->width(), QWIDGETSIZE_MAX),
                                        Qt::TextWordWrap | Qt::TextExpandTabs, label->text());
    return all.width() > label->width();
  }

  // Puts a text view in the label's place and sizes the box for it. The
  // hidden label still holds the box's text.
  QSize ShowTextInView(QGridLayout* grid, QLabel* label, const QRect& room) {
    const int beside = this->width() - label->width();  // icon, indent, margins
    auto* view = new PromptText(label->text(), this);
    delete grid->replaceWidget(label, view);
    label->hide();
    view->show();  // a child made while its window is being shown starts hidden
    const int widest = std::min(beside + view->NaturalWidth(), TextWidthLimit(room));
    const int width =
        std::min(std::max({widest, layout()->totalMinimumSize().width(), CaptionWidth(this, windowTitle())}),
                 room.width());
    return {width, FitTextHeight(layout(), view, width - beside, room)};
  }

  QSize fitted_;
};

// An input dialog: the prompt above one edit field preset with a value, and
// the buttons given. Sized when shown: as wide as its longest line, its
// caption or its buttons need, within its room, never narrower than 360.
class PromptDialog : public QDialog {
 public:
  PromptDialog(QWidget* parent, const QString& caption, const QString& prompt, const QString& value,
               QDialogButtonBox::StandardButtons buttons)
      : QDialog(parent) {
    setWindowTitle(LiteralTitle(caption));
    auto* layout = new QVBoxLayout(this);
    text_ = new PromptText(prompt, this);
    layout->addWidget(text_, 1);
    edit_ = new QLineEdit(this);
    edit_->setText(value);
    edit_->selectAll();
    layout->addWidget(edit_);
    buttons_ = new QDialogButtonBox(buttons, this);
    QObject::connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QObject::connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons_);
    edit_->setFocus();
  }

  QLineEdit* Edit() const { return edit_; }
  QPushButton* Button(QDialogButtonBox::StandardButton which) const { return buttons_->button(which); }

 protected:
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    const QRect room = Room(this);
    const QMargins margins = layout()->contentsMargins();
    const int sides = margins.left() + margins.right();
    const int widest = std::min(text_->NaturalWidth() + sides, TextWidthLimit(room));
    const int needed =
        std::max({widest, kMinWidth, CaptionWidth(this, windowTitle()), layout()->totalMinimumSize().width()});
    const int width = std::min(needed, room.width());
    resize(width, FitTextHeight(layout(), text_, width - sides, room));
    adjustPosition(parentWidget());
  }

 private:
  static constexpr int kMinWidth = 360;
  PromptText* text_;
  QLineEdit* edit_;
  QDialogButtonBox* buttons_;
};

}  // namespace FittedDialogs
