#include "ui/Memo.h"

#include <QKeyEvent>
#include <QMimeData>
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
// Qt lays out a block of text in one piece, and in a run without a break
// opportunity it looks for the next one again for every wrapped line, so a
// long unbreakable line costs time in the square of its length. The memo's
// document therefore holds no block longer than kPiece: a longer line goes in
// as several blocks, each after the first marked as continuing the one
// before, and only the blocks on screen are laid out. The marks never reach
// the text: Text(), Lines() and a copied selection join the pieces again.
//
// The mark is a property of the block's format, which Qt keeps with the
// text: blocks merged by a deletion keep the first one's, undo and redo put
// the old ones back. Two edits go wrong on their own and are repaired (see
// UserEdit and Put): a block that a typed or pasted break opens takes over
// the mark of the block it was split from, and a deletion from a block's
// start leaves the last block's mark.
constexpr int kPiece = 4096;
constexpr int kContinues = QTextFormat::UserProperty + 0x4c6e;

bool Continued(const QTextBlock& b) { return b.isValid() && b.blockFormat().boolProperty(kContinues); }

void SetContinued(QTextCursor& c, const QTextBlock& b, bool continued) {
  c.setPosition(b.position());
  QTextBlockFormat f = b.blockFormat();
  if (continued)
    f.setProperty(kContinues, true);
  else
    f.clearProperty(kContinues);
  c.setBlockFormat(f);
}

// An edit by the user keeps the marks as the text has them. A break it opens
// is a line's: Qt gives the new block the mark of the one it split. A
// selection from a block's start merges the blocks it spans into one that
// Qt gives the last one's mark; it keeps the first one's. The repair joins
// the user's edit, so one undo takes back both.
class UserEdit {
 public:
  explicit UserEdit(QPlainTextEdit* w, bool opensLines) : w_(w), opensLines_(opensLines) {
    const QTextCursor c = w->textCursor();
    block_ = w->document()->findBlock(c.selectionStart()).blockNumber();
    if (c.hasSelection() && c.selectionStart() == w->document()->findBlock(c.selectionStart()).position())
      startWas_ = Continued(w->document()->findBlockByNumber(block_)) ? 1 : 0;
  }
  ~UserEdit() {
    QTextDocument* d = w_->document();
    QTextCursor c(d);
    bool joined = false;
    auto repair = [&](const QTextBlock& b, bool continued) {
      if (!b.isValid() || Continued(b) == continued) return;
      if (!joined) c.joinPreviousEditBlock(), joined = true;
      SetContinued(c, b, continued);
    };
    if (startWas_ >= 0) repair(d->findBlockByNumber(block_), startWas_ == 1);
    if (opensLines_)
      for (QTextBlock b = d->findBlockByNumber(block_ + 1);
           b.isValid() && b.blockNumber() <= w_->textCursor().blockNumber(); b = b.next())
        repair(b, false);
    if (joined) c.endEditBlock();
  }

 private:
  QPlainTextEdit* w_;
  bool opensLines_;
  int block_ = 0;
  int startWas_ = -1;  // whether the selection's first block was continued; -1 when there is none
};

// Where a piece of `line` that starts at `from` ends: after a space in its
// last quarter when there is one, so that ordinary text still wraps at its
// words; never inside a surrogate pair or before a combining mark.
qsizetype PieceEnd(QStringView line, qsizetype from) {
  qsizetype end = from + kPiece;
  if (end >= line.size()) return line.size();
  for (qsizetype i = end; i > end - kPiece / 4; --i)
    if (line[i - 1] == u' ' || line[i - 1] == u'\t') return i;
  while (end > from + 1 && (line[end].isLowSurrogate() || line[end].isMark())) --end;
  return end;
}

// The lines as the document holds them: the text with '\n' between the
// pieces of a long line as well, and for each '\n' whether it is such a seam.
struct Pieces {
  QString text;
  std::vector<bool> seams;
};

bool HasLongLine(const QString& text) {
  for (qsizetype from = 0, n = text.size(); from < n;) {
    qsizetype end = text.indexOf(u'\n', from);
    if (end < 0) end = n;
    if (end - from > kPiece) return true;
    from = end + 1;
  }
  return false;
}

Pieces Split(const QString& text) {
  Pieces out;
  if (!HasLongLine(text)) {
    out.text = text;
    out.seams.assign(static_cast<size_t>(text.count(u'\n')), false);
    return out;
  }
  out.text.reserve(text.size() + text.size() / kPiece + 1);
  const QStringView all(text);
  for (qsizetype from = 0, n = text.size();;) {
    qsizetype end = text.indexOf(u'\n', from);
    if (end < 0) end = n;
    const QStringView line = all.mid(from, end - from);
    for (qsizetype p = 0; p < line.size();) {
      const qsizetype q = PieceEnd(line, p);
      out.text += line.mid(p, q - p);
      if (q < line.size()) {
        out.text += u'\n';
        out.seams.push_back(true);
      }
      p = q;
    }
    if (end == n) break;
    out.text += u'\n';
    out.seams.push_back(false);
    from = end + 1;
  }
  return out;
}

// The text between two positions of the document as the lines hold it:
// pieces joined, `lineBreak` between lines.
template <typename Out>
void AppendText(const QTextDocument* d, int from, int to, QStringView lineBreak, Out& out) {
  QTextBlock b = d->findBlock(from);
  for (; b.isValid() && b.position() <= to; b = b.next()) {
    const int start = b.position();
    if (start > from && !Continued(b)) out.append(lineBreak);
    const QString t = b.text();
    const int a = std::max(from - start, 0), e = std::min(to - start, static_cast<int>(t.size()));
    if (e > a) out.append(QStringView(t).mid(a, e - a));
  }
}

class MemoWidget : public QPlainTextEdit {
 public:
  explicit MemoWidget(TMemo* owner) : owner_(owner) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (owner_->Destroying()) return QPlainTextEdit::keyPressEvent(e);
    TMemo::FlushWaitingLines();
    if (TakeKeyPress(owner_->OnKeyPress, owner_, e, [this](const QString& s) { insertPlainText(s); })) return;
    if (AcrossSeam(e)) return;
    {
      UserEdit edit(this, e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter);
      QPlainTextEdit::keyPressEvent(e);
    }
    StepOverSeam(e);
  }

  void insertFromMimeData(const QMimeData* source) override {
    UserEdit edit(this, true);
    QPlainTextEdit::insertFromMimeData(source);
  }

  // Copies the lines' own text: the pieces of a long line joined, no
  // character of the document's own.
  QMimeData* createMimeDataFromSelection() const override {
    const QTextCursor c = textCursor();
    QString text;
    AppendText(document(), c.selectionStart(), c.selectionEnd(), u"\n", text);
    auto* mime = new QMimeData;
    mime->setText(text);
    return mime;
  }

 private:
  // Backspace at the start of a piece and Delete at the end of the piece
  // before it take the character beyond the seam, as in one line.
  bool AcrossSeam(QKeyEvent* e) {
    QTextCursor c = textCursor();
    if (c.hasSelection() || isReadOnly() || e->modifiers() != Qt::NoModifier) return false;
    const QTextBlock b = c.block();
    if (e->key() == Qt::Key_Backspace && c.atBlockStart() && Continued(b) && b.previous().length() > 1) {
      c.setPosition(b.position() - 1);
      c.deletePreviousChar();
    } else if (e->key() == Qt::Key_Delete && c.atBlockEnd() && Continued(b.next()) && b.next().length() > 1) {
      const int end = c.position();
      c.setPosition(b.next().position());
      c.deleteChar();
      c.setPosition(end);
    } else {
      return false;
    }
    setTextCursor(c);
    e->accept();
    return true;
  }

  // The end of a piece and the start of the next are one place of the line:
  // Left and Right go on past it instead of stopping twice.
  void StepOverSeam(QKeyEvent* e) {
    const bool left = e->key() == Qt::Key_Left, right = e->key() == Qt::Key_Right;
    if (!left && !right) return;
    QTextCursor c = textCursor();
    const QTextBlock b = c.block();
    const auto mode = c.hasSelection() ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    if (right && c.atBlockEnd() && Continued(b.next()))
      c.setPosition(b.next().position(), mode);
    else if (left && c.atBlockEnd() && Continued(b.next()))
      c.movePosition(QTextCursor::PreviousCharacter, mode);
    else
      return;
    setTextCursor(c);
  }

  TMemo* owner_;
};

String ToCrLf(const QTextDocument* d) {
  String out;
  out.reserve(static_cast<size_t>(d->characterCount()) + static_cast<size_t>(d->blockCount()));
  struct Appender {
    String& s;
    void append(QStringView v) {
      s.append(reinterpret_cast<const char16_t*>(v.utf16()), static_cast<size_t>(v.size()));
    }
  } to{out};
  AppendText(d, 0, d->characterCount() - 1, u"\r\n", to);
  return out;
}

// CR LF, a lone CR and a lone LF all break a line.
QString FromCrLf(const String& text) {
  QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  QChar* o = out.data();
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\r') {
      c = u'\n';
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    }
    *o++ = QChar(c);
  }
  out.truncate(o - out.data());
  return out;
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
// line break does not open a line of its own. A line longer than kPiece
// stands in several blocks (see above); lines are counted without them.
//
// Appended lines wait and go into the document together on the next turn of
// the event loop: one layout for a whole batch of lines instead of one per
// line. Every other operation on the lines, a look at the memo's text, a key
// in the memo and every dialog puts them in first, so nobody sees them late.
class TMemo::Lines_ : public TStrings {
 public:
  Lines_(TMemo* memo, QPlainTextEdit* w) : memo_(memo), w_(w) {
    QObject::connect(w->document(), &QTextDocument::contentsChange, w, [this](int, int, int) { starts_.clear(); });
  }
  ~Lines_() override { Forget(); }

  int Count() const override { return DocumentCount() + static_cast<int>(waiting_.size()); }

  String Strings(int index) const override {
    Flush();
    Check(index);
    String out;
    struct Appender {
      String& s;
      void append(QStringView v) {
        s.append(reinterpret_cast<const char16_t*>(v.utf16()), static_cast<size_t>(v.size()));
      }
    } to{out};
    const QTextBlock first = LineBlock(index), last = LastPiece(first);
    AppendText(w_->document(), first.position(), last.position() + last.length() - 1, u"", to);
    return out;
  }

  void SetStrings(int index, const String& s) override {
    Flush();
    Check(index);
    const QTextBlock first = LineBlock(index), last = LastPiece(first);
    QTextCursor c(first);
    c.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    Put(c, ToQString(s));
  }

  int Add(const String& s) override {
    const int index = Count();
    if (waiting_.empty()) {
      WaitingMemos().push_back(memo_);
      QMetaObject::invokeMethod(
          w_, [this] { Flush(); }, Qt::QueuedConnection);
    }
    waiting_.push_back(ToQString(s));
    return index;
  }

  void Insert(int index, const String& s) override {
    Flush();
    if (index < 0 || index > Count()) Fail(index);
    QTextDocument* d = w_->document();
    QTextCursor c(d);
    if (index < BlockLines()) {
      c.setPosition(LineBlock(index).position());
      Put(c, ToQString(s) + QChar(u'\n'));
      c.movePosition(QTextCursor::PreviousCharacter);
    } else {
      c.movePosition(QTextCursor::End);
      Put(c, QChar(u'\n') + ToQString(s));
    }
    Follow(c);
  }

  void Delete(int index) override {
    Flush();
    Check(index);
    QTextDocument* d = w_->document();
    const QTextBlock b = LineBlock(index), last = LastPiece(b);
    QTextCursor c(d);
    if (last.next().isValid()) {
      c.setPosition(b.position());
      c.setPosition(last.next().position(), QTextCursor::KeepAnchor);
    } else if (b.previous().isValid()) {
      c.setPosition(b.previous().position() + b.previous().length() - 1);
      c.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    } else {
      c.select(QTextCursor::Document);
    }
    c.removeSelectedText();
  }

  void Clear() override {
    Forget();
    w_->clear();
    pieces_ = false;
  }

  void SetText(const String& text) override {
    Forget();
    const QString lines = FromCrLf(text);
    if (!HasLongLine(lines)) {
      pieces_ = false;
      w_->setPlainText(lines);
      return;
    }
    // As setPlainText does: nothing to undo, the caret and the view at the start.
    w_->clear();
    QTextDocument* d = w_->document();
    d->setUndoRedoEnabled(false);
    QTextCursor c(d);
    Put(c, lines);
    d->setUndoRedoEnabled(true);
    w_->setTextCursor(QTextCursor(d));
    w_->document()->setModified(false);
  }

  // Every line followed by CR LF, read in one walk over the document.
  String Text() const override {
    Flush();
    String out = ToCrLf(w_->document());
    if (!out.empty() && !EndsWithBreak(out)) out += u"\r\n";
    return out;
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
      Put(c, lines.join(QChar(u'\n')) + QChar(u'\n'));
      c.movePosition(QTextCursor::PreviousCharacter);
    } else {
      Put(c, QChar(u'\n') + lines.join(QChar(u'\n')));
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
  static bool EndsWithBreak(const String& s) { return s.size() >= 2 && s.compare(s.size() - 2, 2, u"\r\n") == 0; }

  // Puts `text` in place of the cursor's selection, a long line in pieces.
  // Every block the text opens gets its mark as one edit, so the layout
  // comes once, for what is shown.
  void Put(QTextCursor& c, const QString& text) const {
    if (!pieces_ && !HasLongLine(text)) return c.insertText(text);
    pieces_ = true;
    const Pieces p = Split(text);
    c.beginEditBlock();
    if (c.hasSelection()) {
      // The blocks merge into one with the first one's mark (see UserEdit).
      const QTextBlock first = c.document()->findBlock(c.selectionStart());
      const bool continued = Continued(first);
      const int start = c.selectionStart();
      c.removeSelectedText();
      QTextCursor m(c.document());
      if (Continued(c.document()->findBlock(start)) != continued)
        SetContinued(m, c.document()->findBlock(start), continued);
      c.setPosition(start);
    }
    QTextBlockFormat line = c.blockFormat(), piece;
    line.clearProperty(kContinues);
    piece = line;
    piece.setProperty(kContinues, true);
    const QStringView all(p.text);
    qsizetype from = 0;
    for (bool seam : p.seams) {
      const qsizetype end = p.text.indexOf(u'\n', from);
      if (end > from) c.insertText(all.mid(from, end - from).toString());
      c.insertBlock(seam ? piece : line);
      from = end + 1;
    }
    if (from < p.text.size()) c.insertText(all.mid(from).toString());
    c.endEditBlock();
  }

  // The block where the line of `index` starts.
  QTextBlock LineBlock(int index) const {
    QTextDocument* d = w_->document();
    if (!pieces_) return d->findBlockByNumber(index);
    return d->findBlockByNumber(Starts()[static_cast<size_t>(index)]);
  }
  QTextBlock LastPiece(QTextBlock b) const {
    while (Continued(b.next())) b = b.next();
    return b;
  }
  // The first block of every line, while the document holds pieces; built
  // again after every change.
  const std::vector<int>& Starts() const {
    if (starts_.empty()) {
      QTextDocument* d = w_->document();
      starts_.reserve(static_cast<size_t>(d->blockCount()));
      for (QTextBlock b = d->firstBlock(); b.isValid(); b = b.next())
        if (!Continued(b)) starts_.push_back(b.blockNumber());
    }
    return starts_;
  }
  // The lines that blocks start, the empty one after a final break among them.
  int BlockLines() const { return pieces_ ? static_cast<int>(Starts().size()) : w_->document()->blockCount(); }
  int DocumentCount() const {
    QTextDocument* d = w_->document();
    int n = BlockLines();
    if (d->lastBlock().text().isEmpty() && !Continued(d->lastBlock())) --n;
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
  mutable bool pieces_ = false;  // whether the document may hold pieces of a long line
  mutable std::vector<int> starts_;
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
  return ToCrLf(static_cast<QPlainTextEdit*>(Widget())->document());
}

void TMemo::SetText(const String& t) { lines_->SetText(t); }

bool TMemo::WordWrap() const {
  return static_cast<QPlainTextEdit*>(Widget())->lineWrapMode() != QPlainTextEdit::NoWrap;
}

void TMemo::SetWordWrap(bool v) {
  static_cast<QPlainTextEdit*>(Widget())->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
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
