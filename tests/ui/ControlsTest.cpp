/*
 * Tests the wrapped controls against the Qt widgets they sit on: a tool button's Click against a
 * mouse click, exceptions thrown from handlers, key presses filtered by an edit's handler, a
 * memo's line list, and an edit's text limit. Each test builds an unowned form on the stack,
 * parents the control to it, and drives the widget returned by Widget(). The fixture's `dialogs`
 * records the error boxes that exceptions produce, so the tests can count and read them.
 */
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include "UiFixture.h"
#include "base/Exception.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/Memo.h"
#include "ui/ToolBar.h"
#include "ui/ToolButton.h"

namespace {
// Press and release both go through sendEvent, which delivers them at once, so their effect on the
// widget can be checked as soon as this returns.
void Type(QWidget* w, Qt::Key key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &release);
}
}  // namespace

class ControlsTest : public UiTest {};

TEST_F(ControlsTest, ToolButtonClickRunsWhileDisabledButTheMouseDoesNot) {
  TForm form(nullptr);
  TToolBar bar(&form);
  bar.SetParent(&form);
  TToolButton button(&form);
  button.SetParent(&bar);
  int clicks = 0;
  TObject* sender = nullptr;
  button.OnClick = [&](TObject* s) {
    ++clicks;
    sender = s;
  };
  button.SetEnabled(false);
  // Click runs the handler even though the button is disabled, and passes the button itself as the
  // sender.
  button.Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(sender, &button);
  // A click through the Qt button is the mouse path, and Qt ignores it while the button is
  // disabled, so the count stays at 1.
  static_cast<QToolButton*>(button.Widget())->click();
  EXPECT_EQ(clicks, 1) << "a disabled button takes no mouse click";
  button.SetEnabled(true);
  static_cast<QToolButton*>(button.Widget())->click();
  EXPECT_EQ(clicks, 2);
}

TEST_F(ControlsTest, ExceptionFromAButtonGoesToTheErrorBox) {
  TForm form(nullptr);
  TToolButton button(&form);
  button.SetParent(&form);
  button.OnClick = [](TObject*) { throw EConvertError(u"'x' is not a valid integer value"); };
  // Called directly, Click lets the exception escape. The widget's click below instead catches it
  // and shows an error box whose caption is "tarnwick".
  EXPECT_THROW(button.Click(), EConvertError) << "a direct call lets it through";
  static_cast<QToolButton*>(button.Widget())->click();
  ASSERT_EQ(dialogs->Count(ScriptedDialogs::Kind::Error), 1);
  const auto* r = dialogs->Last(ScriptedDialogs::Kind::Error);
  EXPECT_EQ(r->text, u"'x' is not a valid integer value");
  EXPECT_EQ(r->caption, u"tarnwick");
}

TEST_F(ControlsTest, EditKeyPressSeesEnterAs13AndZeroSwallowsTheKey) {
  TForm form(nullptr);
  TEdit edit(&form);
  edit.SetParent(&form);
  std::vector<char16_t> seen;
  // The key arrives by reference: setting it to 0 drops the key, and any other value replaces it.
  // Tracing b, x, a and Enter gives the text "bA" and a seen list of b, x, a, 13.
  edit.OnKeyPress = [&](TObject* sender, char16_t& key) {
    EXPECT_EQ(sender, &edit);
    seen.push_back(key);
    if (key == u'x') key = 0;
    if (key == u'a') key = u'A';
  };
  int returns = 0;
  QObject::connect(static_cast<QLineEdit*>(edit.Widget()), &QLineEdit::returnPressed, [&] { ++returns; });
  QWidget* w = edit.Widget();
  Type(w, Qt::Key_B, "b");
  Type(w, Qt::Key_X, "x");
  Type(w, Qt::Key_A, "a");
  // Enter reaches the handler as 13 and still fires returnPressed once, because the handler leaves
  // it unchanged.
  Type(w, Qt::Key_Return, "\r");
  EXPECT_EQ((std::vector<char16_t>{u'b', u'x', u'a', 13}), seen);
  EXPECT_EQ(edit.Text(), u"bA") << "x swallowed, a replaced";
  EXPECT_EQ(returns, 1);

  // Enter swallowed: the field never sees it.
  edit.OnKeyPress = [](TObject*, char16_t& key) {
    if (key == 13) key = 0;
  };
  Type(w, Qt::Key_Return, "\r");
  EXPECT_EQ(returns, 1);
}

TEST_F(ControlsTest, KeyPressHandlerThatThrowsReportsAndDropsTheKey) {
  TForm form(nullptr);
  TEdit edit(&form);
  edit.SetParent(&form);
  // The throwing handler leaves the field empty, and its message shows up as one error box.
  edit.OnKeyPress = [](TObject*, char16_t&) { throw Exception(u"bad key"); };
  Type(edit.Widget(), Qt::Key_Q, "q");
  EXPECT_EQ(edit.Text(), u"");
  ASSERT_EQ(dialogs->Count(ScriptedDialogs::Kind::Error), 1);
  EXPECT_EQ(dialogs->Last(ScriptedDialogs::Kind::Error)->text, u"bad key");
}

TEST_F(ControlsTest, MemoLinesReadLikeTheLibrary) {
  TForm form(nullptr);
  TMemo memo(&form);
  memo.SetParent(&form);
  auto* w = static_cast<QPlainTextEdit*>(memo.Widget());
  // The memo's Qt widget wraps at its own width, never shows a vertical scroll bar, and can be
  // edited.
  EXPECT_EQ(w->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(w->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_FALSE(w->isReadOnly());

  EXPECT_EQ(memo.Lines().Count(), 0);
  // Lines() answers both "->" and ".", and both forms reach the same list.
  memo.Lines()->Add(u"first");
  memo.Lines().Add(u"second");
  EXPECT_EQ(memo.Lines().Count(), 2);
  EXPECT_EQ(memo.Lines().Strings(1), u"second");
  EXPECT_EQ(memo.Text(), u"first\r\nsecond\r\n");
  EXPECT_EQ(memo.Lines().Text(), u"first\r\nsecond\r\n");
  // Tracing first, second: Insert at 1 gives first, middle, second, and Delete(0) then leaves
  // middle, second.
  memo.Lines().Insert(1, u"middle");
  memo.Lines().Delete(0);
  EXPECT_EQ(memo.Text(), u"middle\r\nsecond\r\n");
  // With two lines, index 2 is past the end, and -1 is below the start; both throw ERangeError.
  EXPECT_THROW(memo.Lines().Strings(2), ERangeError);
  EXPECT_THROW(memo.Lines().Delete(-1), ERangeError);

  // A text without a final break: Add starts a new line after it.
  memo.SetText(u"a\r\nb");
  EXPECT_EQ(memo.Lines().Count(), 2);
  memo.Lines().Add(u"c");
  // Because the text had no trailing break, none is added after "c", and deleting the last line
  // restores the text exactly.
  EXPECT_EQ(memo.Text(), u"a\r\nb\r\nc");
  memo.Lines().Delete(2);
  EXPECT_EQ(memo.Text(), u"a\r\nb");
  memo.Lines().SetStrings(0, u"z");
  EXPECT_EQ(memo.Lines()[0], u"z");

  // Lone CR and LF are line breaks too.
  memo.Lines().SetText(u"1\r2\n3");
  EXPECT_EQ(memo.Lines().Count(), 3);
  EXPECT_EQ(memo.Lines().Strings(2), u"3");
  memo.Clear();
  EXPECT_EQ(memo.Lines().Count(), 0);
  EXPECT_EQ(memo.Text(), u"");
}

TEST_F(ControlsTest, EditTextAndMaxLength) {
  TForm form(nullptr);
  TEdit edit(&form);
  edit.SetParent(&form);
  int changes = 0;
  edit.OnChange = [&](TObject*) { ++changes; };
  // SetText fires OnChange once, and text outside ASCII comes back unchanged.
  edit.SetText(u"保存フォルダ");
  EXPECT_EQ(edit.Text(), u"保存フォルダ");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(edit.MaxLength(), 0);
  // A MaxLength of 0 means no limit, so all 40000 characters are kept. After SetMaxLength(3),
  // "abcdef" is cut to "abc".
  String longText(40000, u'x');
  edit.SetText(longText);
  EXPECT_EQ(edit.Text().size(), 40000u) << "no limit by default";
  edit.SetMaxLength(3);
  edit.SetText(u"abcdef");
  EXPECT_EQ(edit.Text(), u"abc");
}
