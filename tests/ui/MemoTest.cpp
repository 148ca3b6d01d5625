#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include "UiFixture.h"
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
