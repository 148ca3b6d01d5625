#include "ui/Memo.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <vector>

#include "base/Exception.h"
#include "base/Resources.h"
#include "qt/QtText.h"
#include "ui/HandlerGuard_p.h"
#include "ui/KeyPress_p.h"

namespace {
class MemoWidget : public QPlainTextEdit {
 public:
  explicit MemoWidget(TMemo* owner) : owner_(owner) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (owner_->Destroying()) return QPlainTextEdit::keyPressEvent(e);
    TMemo::FlushWaitingLines();
    if (TakeKeyPress(owner_->OnKeyPress, owner_, e, [this](const QString& s) { insertPlainText(s); })) return;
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

namespace {
// Memos whose appended lines still wait for the event loop.
std::vector<TMemo*>& WaitingMemos() {
  static std::vector<TMemo*> memos;
  return memos;
}
}  // namespace

// The memo's lines, read from and written to the widget's document. A final
// line break does not open a line of its own.
//
// Appended lines wait and go into the document together on the next turn of
// the event loop: one layout for a whole batch of lines instead of one per
// line. Every other operation on the lines, a look at the memo's text, a key
// in the memo and every dialog puts them in first, so nobody sees them late.
class TMemo::Lines_ : public TStrings {
 public:
  Lines_(TMemo* memo, QPlainTextEdit* w) : memo_(memo), w_(w) {}
  ~Lines_() override { Forget(); }

  int Count() const override { return DocumentCount() + static_cast<int>(waiting_.size()); }

  String Strings(int index) const override {
    Flush();
    Check(index);
    return FromQString(w_->document()->findBlockByNumber(index).text());
  }

  void SetStrings(int index, const String& s) override {
    Flush();
    Check(index);
    QTextBlock b = w_->document()->findBlockByNumber(index);
    QTextCursor c(b);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.insertText(ToQString(s));
  }

  int Add(const String& s) override {
    const int index = Count();
    if (waiting_.empty()) {
      WaitingMemos().push_back(memo_);
      QMetaObject::invokeMethod(w_, [this] { Flush(); }, Qt::QueuedConnection);
    }
    waiting_.push_back(ToQString(s));
    return index;
  }

  void Insert(int index, const String& s) override {
    Flush();
    if (index < 0 || index > Count()) Fail(index);
    QTextDocument* d = w_->document();
    QTextCursor c(d);
    if (index < d->blockCount()) {
      c.setPosition(d->findBlockByNumber(index).position());
      c.insertText(ToQString(s) + QChar(u'\n'));
      c.movePosition(QTextCursor::PreviousCharacter);
    } else {
      c.movePosition(QTextCursor::End);
      c.insertText(QChar(u'\n') + ToQString(s));
    }
    Follow(c);
  }

  void Delete(int index) override {
    Flush();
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

  void Clear() override {
    Forget();
    w_->clear();
  }

  void SetText(const String& text) override {
    Forget();
    w_->setPlainText(FromCrLf(text));
  }

  // The waiting lines go in as one edit, as Insert at the end would put them
  // one by one; the caret follows to the last of them. Added lines cannot be
  // undone, as with the class library's Add, and what could be undone before
  // is forgotten; an undo record would also double the cost of a large batch.
  void Flush() const {
    if (waiting_.empty()) return;
    QStringList lines;
    lines.swap(waiting_);
    Unlist();
    QTextDocument* d = w_->document();
    const bool undo = d->isUndoRedoEnabled();
    d->setUndoRedoEnabled(false);
    QTextCursor c(d);
    c.movePosition(QTextCursor::End);
    if (d->lastBlock().text().isEmpty()) {
      c.insertText(lines.join(QChar(u'\n')) + QChar(u'\n'));
      c.movePosition(QTextCursor::PreviousCharacter);
    } else {
      c.insertText(QChar(u'\n') + lines.join(QChar(u'\n')));
    }
    d->setUndoRedoEnabled(undo);
    Follow(c);
  }

  // Drops the waiting lines (the text is being replaced).
  void Forget() {
    waiting_.clear();
    Unlist();
  }

 private:
  int DocumentCount() const {
    QTextDocument* d = w_->document();
    int n = d->blockCount();
    if (d->lastBlock().text().isEmpty()) --n;
    return n;
  }
  // The caret stands at c and the view scrolls it into sight, as a typed
  // line would.
  void Follow(const QTextCursor& c) const {
    w_->setTextCursor(c);
    w_->ensureCursorVisible();
  }
  void Unlist() const {
    auto& memos = WaitingMemos();
    memos.erase(std::remove(memos.begin(), memos.end(), memo_), memos.end());
  }
  void Check(int index) const {
    if (index < 0 || index >= DocumentCount()) Fail(index);
  }
  [[noreturn]] static void Fail(int index) { throw ERangeError(Format(SListIndexError, {IntToStr(index)})); }
  TMemo* memo_;
  QPlainTextEdit* w_;
  mutable QStringList waiting_;
};

void TMemo::FlushWaitingLines() {
  // A flush takes its memo off the list.
  while (!WaitingMemos().empty()) WaitingMemos().front()->lines_->Flush();
}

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
  lines_ = std::make_unique<Lines_>(this, w);
  SetTabStop(true);
  SetBounds(0, 0, 185, 89);
}

TMemo::~TMemo() { lines_->Forget(); }

TStrings& TMemo::Lines() { return *lines_; }

void TMemo::Clear() { lines_->Clear(); }

String TMemo::Text() const {
  lines_->Flush();
  return ToCrLf(static_cast<QPlainTextEdit*>(Widget())->toPlainText());
}

void TMemo::SetText(const String& t) { lines_->SetText(t); }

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
