#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "UiFixture.h"
#include "qt/QtText.h"
#include "ui/Form.h"
#include "ui/Memo.h"

namespace {
// The text the widget holds now, without asking the memo (which would put
// its waiting lines in first).
QString Shown(TMemo& memo) { return static_cast<QPlainTextEdit*>(memo.Widget())->toPlainText(); }
}  // namespace

class MemoTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    form = std::make_unique<TForm>(nullptr);
    form->SetClientWidth(300);
    form->SetClientHeight(200);
    memo = new TMemo(form.get());
    memo->SetParent(form.get());
    memo->SetBounds(0, 0, 300, 120);
    form->Show();
    QApplication::processEvents();
    widget = static_cast<QPlainTextEdit*>(memo->Widget());
  }
  void TearDown() override {
    form.reset();
    UiTest::TearDown();
  }
  // Whether the caret stands on the memo's last line and inside the view.
  void ExpectCaretOnLastLine(const char* where) {
    const QTextCursor c = widget->textCursor();
    EXPECT_EQ(c.blockNumber(), memo->Lines().Count() - 1) << where;
    EXPECT_TRUE(c.atBlockEnd()) << where;
    EXPECT_TRUE(widget->viewport()->rect().contains(widget->cursorRect())) << where;
  }

  std::unique_ptr<TForm> form;
  TMemo* memo = nullptr;
  QPlainTextEdit* widget = nullptr;
};

TEST_F(MemoTest, AddLeavesTheCaretOnTheNewLastLineInView) {
  struct Case {
    const char* name;
    const char16_t* before;  // the text before the lines are added
  } cases[] = {
      {"empty memo", u""},
      {"text with a final break", u"x\r\ny\r\n"},
      {"text without a final break", u"x\r\ny"},
  };
  for (const Case& c : cases) {
    memo->SetText(c.before);
    for (int i = 0; i < 60; ++i) memo->Lines().Add(u"line " + IntToStr(i));
    QApplication::processEvents();
    ExpectCaretOnLastLine(c.name);
    EXPECT_EQ(memo->Lines()[memo->Lines().Count() - 1], u"line 59") << c.name;
    EXPECT_GT(widget->verticalScrollBar()->value(), 0) << c.name << ": the view followed";
    // One more line, read back at once: it is there, and the caret with it.
    memo->Lines().Add(u"after");
    EXPECT_EQ(memo->Lines().Strings(memo->Lines().Count() - 1), u"after") << c.name;
    ExpectCaretOnLastLine(c.name);
  }
}

TEST_F(MemoTest, AddedLinesGoIntoTheDocumentOncePerTurnOfTheEventLoop) {
  int edits = 0;
  QObject::connect(widget->document(), &QTextDocument::contentsChange, widget, [&](int, int, int) { ++edits; });
  for (int i = 0; i < 500; ++i) {
    EXPECT_EQ(memo->Lines().Add(u"line " + IntToStr(i)), i);
    EXPECT_EQ(memo->Lines().Count(), i + 1);
  }
  QApplication::processEvents();
  EXPECT_EQ(edits, 1) << "one edit for the whole batch";
  EXPECT_EQ(memo->Lines().Count(), 500);
  EXPECT_EQ(memo->Lines()[499], u"line 499");
  EXPECT_EQ(Shown(*memo).count(QChar(u'\n')), 500);

  // Replacing the text drops what was still waiting.
  memo->Lines().Add(u"dropped");
  memo->SetText(u"new");
  memo->Lines().Add(u"kept");
  memo->Clear();
  memo->Lines().Add(u"last");
  QApplication::processEvents();
  EXPECT_EQ(memo->Text(), u"last\r\n");
}

TEST_F(MemoTest, WaitingLinesStandInTheMemoBeforeAnyDialogOpens) {
  QString seen;
  dialogs->OnDialog = [&](const ScriptedDialogs::Record&) { seen = Shown(*memo); };
  memo->Lines().Add(u"https://127.0.0.1/a.png");
  memo->Lines().Add(u"a.png");
  ASSERT_EQ(Shown(*memo), QString()) << "still waiting: no turn of the event loop yet";
  Application->MessageBox(u"エラー: x", u"tarnwick", MB_OK);
  EXPECT_EQ(seen, QStringLiteral("https://127.0.0.1/a.png\na.png\n"));
  ExpectCaretOnLastLine("before the box");

  // A second memo's lines too, and whatever the dialog is.
  TMemo other(form.get());
  other.SetParent(form.get());
  other.Lines().Add(u"other");
  memo->Lines().Add(u"more");
  String value;
  Application->DialogService().InputQuery(u"c", u"p", value);
  EXPECT_EQ(Shown(other), QStringLiteral("other\n"));
  EXPECT_EQ(Shown(*memo), QStringLiteral("https://127.0.0.1/a.png\na.png\nmore\n"));
}

TEST_F(MemoTest, AddedLinesCannotBeUndone) {
  // What the user typed could be undone until lines were added.
  widget->setFocus();
  widget->insertPlainText(QStringLiteral("typed"));
  ASSERT_TRUE(widget->document()->isUndoAvailable());
  memo->Lines().Add(u"added");
  memo->Lines().Add(u"also added");
  QApplication::processEvents();
  EXPECT_FALSE(widget->document()->isUndoAvailable());
  widget->undo();
  EXPECT_EQ(memo->Text(), u"typed\r\nadded\r\nalso added");

  // Typing after the lines can be undone again, and only the typing.
  widget->insertPlainText(QStringLiteral("x"));
  widget->undo();
  EXPECT_EQ(memo->Text(), u"typed\r\nadded\r\nalso added");
}

namespace {
// A line of `n` characters: the letters over and over, or words of them.
String LongLine(size_t n, bool words) {
  String s;
  s.reserve(n);
  for (size_t i = 0; i < n; ++i) s += words && i % 10 == 9 ? u' ' : static_cast<char16_t>(u'a' + i % 10);
  return s;
}
String Repeat(const String& part, size_t times) {
  String s;
  for (size_t i = 0; i < times; ++i) s += part;
  return s;
}
// CR LF as the memo's Text gives it becomes LF as the clipboard has it.
QString WithLf(const String& crlf) { return ToQString(crlf).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
}  // namespace

TEST_F(MemoTest, TextAndLinesStayExactlyWhatWasPutIn) {
  struct Case {
    const char* name;
    String text;                // what SetText gets, in CR LF form
    std::vector<String> lines;  // what Lines() then holds
  };
  const String unbreakable = LongLine(20000, false), words = LongLine(20000, true);
  // Surrogate pairs and combining marks all along, so that some stand where a line is cut.
  const String pairs = Repeat(u"x\U0001F600", 7000), marks = Repeat(u"e\u0301", 7000);
  const String odd = u"nbsp\u00a0line\u2028sep\u00a0" + unbreakable;
  const Case cases[] = {
      {"unbreakable", unbreakable, {unbreakable}},
      {"words", words, {words}},
      {"surrounded", u"<p>\r\n" + unbreakable + u"\r\n</p>\r\n", {u"<p>", unbreakable, u"</p>"}},
      {"two long lines", unbreakable + u"\r\n" + words, {unbreakable, words}},
      {"surrogate pairs", pairs, {pairs}},
      {"combining marks", marks, {marks}},
      {"no-break space and line separator", odd, {odd}},
      {"empty lines", u"\r\n\r\n" + unbreakable + u"\r\n\r\n", {u"", u"", unbreakable, u""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memo->SetText(c.text);
    EXPECT_EQ(memo->Text() == c.text, true) << c.name << ": Text() differs";
    ASSERT_EQ(memo->Lines().Count(), static_cast<int>(c.lines.size())) << c.name;
    for (size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(memo->Lines()[static_cast<int>(i)] == c.lines[i], true) << c.name << ": line " << i;
    String joined;
    for (const String& l : c.lines) joined += l + u"\r\n";
    EXPECT_EQ(memo->Lines().Text() == joined, true) << c.name << ": Lines().Text() differs";
  }

  // Lines added, inserted, changed and deleted around long lines.
  memo->Clear();
  memo->Lines().Add(u"first");
  memo->Lines().Add(unbreakable);
  memo->Lines().Add(u"last");
  SCOPED_TRACE("edits");
  memo->Lines().Insert(1, words);
  ASSERT_EQ(memo->Lines().Count(), 4);
  EXPECT_EQ(memo->Lines()[1] == words, true);
  EXPECT_EQ(memo->Lines()[2] == unbreakable, true);
  memo->Lines().SetStrings(1, u"short");
  memo->Lines().SetStrings(0, pairs);
  memo->Lines().Delete(2);
  EXPECT_EQ(memo->Text() == pairs + u"\r\nshort\r\nlast\r\n", true);
  memo->Lines().Delete(0);
  memo->Lines().Insert(2, unbreakable);
  EXPECT_EQ(memo->Text() == u"short\r\nlast\r\n" + unbreakable + u"\r\n", true);
  EXPECT_EQ(memo->Lines().Count(), 3);
}

TEST_F(MemoTest, CopyGivesTheTextAsItIs) {
  const String unbreakable = LongLine(30000, false);
  const String text = u"<p>\r\n" + unbreakable + u" \u00a0end\r\n" + LongLine(9000, true) + u"\r\n</p>";
  memo->SetText(text);
  QClipboard* clipboard = QGuiApplication::clipboard();
  widget->setFocus();
  // Ctrl+A and Ctrl+C as typed.
  clipboard->clear();
  QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(widget, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text() == WithLf(text), true) << "the copied text differs from the memo's";

  // Parts of the long line, across the places where the document cuts it:
  // from inside its first piece, and from inside a later one.
  QTextDocument* d = widget->document();
  ASSERT_GT(d->blockCount(), 4) << "the line stands in pieces (else this test shows nothing)";
  const QTextBlock later = d->findBlockByNumber(3);  // the line's third piece
  struct Part {
    int from;        // in the document
    qsizetype text;  // the same place in the text
  } parts[] = {{7, 7}, {later.position() + 3, later.position() + 3 - 2}};
  for (const Part& part : parts) {
    QTextCursor c = widget->textCursor();
    c.setPosition(part.from);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    widget->setTextCursor(c);
    QTest::keyClick(widget, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text() == WithLf(text).mid(part.text), true) << "from " << part.from;
  }
}

TEST_F(MemoTest, OrdinaryTextWrapsAtItsWords) {
  // A line of words, then one longer than any piece the document keeps whole.
  memo->SetText(u"a short line of a few words that wraps in the memo\r\n" + LongLine(12000, true));
  QApplication::processEvents();
  QTextDocument* d = widget->document();
  int wrapped = 0;
  for (QTextBlock b = d->firstBlock(); b.isValid(); b = b.next()) {
    d->documentLayout()->blockBoundingRect(b);  // lays the block out
    const QTextLayout* layout = b.layout();
    const QString t = b.text();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      const int end = line.textStart() + line.textLength();
      // The end of each line of text is the only place a word may end a row.
      if (end == t.size() && (b == d->firstBlock() || !b.next().isValid())) continue;
      ++wrapped;
      EXPECT_EQ(t[end - 1], u' ') << "row " << i << " of block " << b.blockNumber() << " ends inside a word";
    }
  }
  EXPECT_GT(wrapped, 50) << "the text did wrap";
}

TEST_F(MemoTest, TypingAndTheCaretGoOnAcrossALongLine) {
  const String unbreakable = LongLine(10000, false);
  memo->SetText(unbreakable);
  widget->setFocus();
  QTextCursor c = widget->textCursor();
  QTextDocument* d = widget->document();
  ASSERT_GT(d->blockCount(), 1) << "the line stands in pieces (else this test shows nothing)";
  const int seam = d->firstBlock().next().position();  // where the second piece starts
  const int offset = seam - 1;                         // in the line's own text
  // Right from the last character before the cut steps onto the next piece at once.
  c.setPosition(offset - 1);
  widget->setTextCursor(c);
  QTest::keyClick(widget, Qt::Key_Right);
  QTest::keyClick(widget, 'X', Qt::ShiftModifier);
  String want = unbreakable;
  want.insert(static_cast<size_t>(offset), u"X");
  EXPECT_EQ(memo->Text() == want, true) << "Right and a typed X";
  // Left back over the cut, then Backspace: the character before it goes.
  QTest::keyClick(widget, Qt::Key_Left);
  QTest::keyClick(widget, Qt::Key_Left);
  QTest::keyClick(widget, Qt::Key_Backspace);
  want.erase(static_cast<size_t>(offset - 2), 1);
  EXPECT_EQ(memo->Text() == want, true) << "Left, Left and Backspace";
  // Backspace and Delete right at the cut take the neighbours beyond it.
  c = widget->textCursor();
  c.setPosition(d->firstBlock().next().position());
  widget->setTextCursor(c);
  const int at = static_cast<int>(d->firstBlock().length()) - 1;
  QTest::keyClick(widget, Qt::Key_Backspace);
  want.erase(static_cast<size_t>(at - 1), 1);
  EXPECT_EQ(memo->Text() == want, true) << "Backspace at the start of a piece";
  c = widget->textCursor();
  c.setPosition(d->firstBlock().length() - 1);
  widget->setTextCursor(c);
  QTest::keyClick(widget, Qt::Key_Delete);
  want.erase(static_cast<size_t>(d->firstBlock().length() - 1), 1);
  EXPECT_EQ(memo->Text() == want, true) << "Delete at the end of a piece";
  // Return breaks the line for good, where the caret is.
  const size_t cut = static_cast<size_t>(widget->textCursor().position());
  ASSERT_EQ(cut, static_cast<size_t>(d->firstBlock().length() - 1));
  QTest::keyClick(widget, Qt::Key_Return);
  want.insert(cut, u"\r\n");
  EXPECT_EQ(memo->Lines().Count(), 2);
  EXPECT_EQ(memo->Text() == want, true) << "Return";

  // A selection from inside a short line into a later piece, typed over.
  memo->SetText(u"head\r\n" + unbreakable);
  c = widget->textCursor();
  c.setPosition(2);
  c.setPosition(d->findBlockByNumber(2).position() + 5, QTextCursor::KeepAnchor);
  widget->setTextCursor(c);
  const String typedOver = String(u"he") + u"Y" + unbreakable.substr(static_cast<size_t>(c.position() - 5 - 1));
  QTest::keyClick(widget, 'Y', Qt::ShiftModifier);
  EXPECT_EQ(memo->Text() == typedOver, true) << "typed over a selection";
  EXPECT_EQ(memo->Lines().Count(), 1);
  // Return in the middle of a piece.
  c.setPosition(d->findBlockByNumber(1).position() + 100);
  widget->setTextCursor(c);
  const size_t at100 = static_cast<size_t>(c.position() - 1);
  QTest::keyClick(widget, Qt::Key_Return);
  EXPECT_EQ(memo->Text() == typedOver.substr(0, at100) + u"\r\n" + typedOver.substr(at100), true) << "Return";
  EXPECT_EQ(memo->Lines().Count(), 2);
}

// A long line without a break opportunity is shown in about the time of one
// with spaces (Qt alone takes time in the square of its length for it).
TEST_F(MemoTest, ALongUnbreakableLineShowsAsFastAsOneOfWords) {
  auto show = [&](const String& text) {
    QElapsedTimer t;
    t.start();
    memo->SetText(text);
    widget->repaint();
    QApplication::processEvents();
    return t.elapsed();
  };
  const size_t n = 1 << 20;
  const qint64 words = show(LongLine(n, true));
  const qint64 unbreakable = show(LongLine(n, false));
  EXPECT_LT(unbreakable, 3 * words + 2000)
      << "1 MB in one line: " << unbreakable << " ms, with spaces " << words << " ms";
  EXPECT_EQ(memo->Text().size(), n);
}
