#include "ui/Memo.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "base/Exception.h"
#include "base/Resources.h"
#include "ui/QtBridge_p.h"

namespace {
class MemoWidget : public QPlainTextEdit {
 public:
  explicit MemoWidget(TMemo* owner) : owner_(owner) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (owner_->Destroying()) return QPlainTextEdit::keyPressEvent(e);
    char16_t key = 0, original = 0;
    if (!RunKeyPress(owner_->OnKeyPress, owner_, e, key, original)) {
      e->accept();
      return;
    }
    if (key != original && key >= 0x20) {
      insertPlainText(QString(QChar(key)));
      e->accept();
      return;
    }
    QPlainTextEdit::keyPressEvent(e);
  }

 private:
  TMemo* owner_;
};

String ToCrLf(const QString& text) {
  String s = FromQString(text), out;
  out.reserve(s.size());
  for (char16_t c : s) {
    if (c == u'\n') out += u"\r\n";
    else out += c;
  }
  return out;
}

QString FromCrLf(const String& text) {
  String out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\r') {
      out += u'\n';
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      out += c;
    }
  }
  return ToQString(out);
}
}  // namespace

// The memo's lines, read from and written to the widget's document. A final
// line break does not open a line of its own.
class TMemo::Lines_ : public TStrings {
 public:
  explicit Lines_(QPlainTextEdit* w) : w_(w) {}

  int Count() const override {
    QTextDocument* d = w_->document();
    int n = d->blockCount();
    if (d->lastBlock().text().isEmpty()) --n;
    return n;
  }

  String Strings(int index) const override {
    Check(index);
    return FromQString(w_->document()->findBlockByNumber(index).text());
  }

  void SetStrings(int index, const String& s) override {
    Check(index);
    QTextBlock b = w_->document()->findBlockByNumber(index);
    QTextCursor c(b);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.insertText(ToQString(s));
  }

  void Insert(int index, const String& s) override {
    if (index < 0 || index > Count()) Fail(index);
    QTextDocument* d = w_->document();
    QTextCursor c(d);
    if (index < d->blockCount()) {
      c.setPosition(d->findBlockByNumber(index).position());
      c.insertText(ToQString(s) + QChar(u'\n'));
    } else {
      c.movePosition(QTextCursor::End);
      c.insertText(QChar(u'\n') + ToQString(s));
    }
  }

  void Delete(int index) override {
    Check(index);
    QTextDocument* d = w_->document();
    QTextBlock b = d->findBlockByNumber(index);
    QTextCursor c(d);
    if (b.next().isValid()) {
      c.setPosition(b.position());
      c.setPosition(b.next().position(), QTextCursor::KeepAnchor);
    } else if (b.previous().isValid()) {
      c.setPosition(b.previous().position() + b.previous().length() - 1);
      c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
    } else {
      c.select(QTextCursor::Document);
    }
    c.removeSelectedText();
  }

  void Clear() override { w_->clear(); }

  void SetText(const String& text) override { w_->setPlainText(FromCrLf(text)); }

 private:
  void Check(int index) const {
    if (index < 0 || index >= Count()) Fail(index);
  }
  [[noreturn]] static void Fail(int index) { throw ERangeError(Format(SListIndexError, {IntToStr(index)})); }
  QPlainTextEdit* w_;
};

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner) {
  auto* w = new MemoWidget(this);
  w->setFocusPolicy(Qt::StrongFocus);
  w->setAcceptDrops(false);
  w->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QObject::connect(w, &QPlainTextEdit::textChanged, w, [this] {
    if (OnChange && !Destroying()) GuardedCall([this] { OnChange(this); });
  });
  SetWidget(w);
  lines_ = std::make_unique<Lines_>(w);
  SetTabStop(true);
  SetBounds(0, 0, 185, 89);
}

TMemo::~TMemo() = default;

TStrings& TMemo::Lines() { return *lines_; }

void TMemo::Clear() { static_cast<QPlainTextEdit*>(Widget())->clear(); }

String TMemo::Text() const { return ToCrLf(static_cast<QPlainTextEdit*>(Widget())->toPlainText()); }

void TMemo::SetText(const String& t) { static_cast<QPlainTextEdit*>(Widget())->setPlainText(FromCrLf(t)); }

bool TMemo::WordWrap() const {
  return static_cast<QPlainTextEdit*>(Widget())->lineWrapMode() != QPlainTextEdit::NoWrap;
}

void TMemo::SetWordWrap(bool v) {
  static_cast<QPlainTextEdit*>(Widget())->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth
                                                             : QPlainTextEdit::NoWrap);
}

void TMemo::SetScrollBars(TScrollStyle s) {
  scrollBars_ = s;
  auto* w = static_cast<QPlainTextEdit*>(Widget());
  bool h = s == ssHorizontal || s == ssBoth, v = s == ssVertical || s == ssBoth;
  w->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  w->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

bool TMemo::ReadOnly() const { return static_cast<QPlainTextEdit*>(Widget())->isReadOnly(); }

void TMemo::SetReadOnly(bool v) { static_cast<QPlainTextEdit*>(Widget())->setReadOnly(v); }
