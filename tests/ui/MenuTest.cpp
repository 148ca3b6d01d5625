/*
 * Tests the menu classes on top of Qt. The first test covers shortcut text and key codes
 * converting both ways. The rest cover a main menu building the form's QMenuBar and submenus,
 * clicks with the enabled state and exceptions, and what freeing items or the form does to the
 * menu. The last two send shortcut keys to the window and to focused edit fields. The menu tests
 * use the UiTest fixture, so each test gets its own Application and a dialogs object that counts
 * the error dialogs a failing click raises.
 */
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <functional>
#include <map>

#include "UiFixture.h"
#include "base/Exception.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/MainMenu.h"
#include "ui/Memo.h"
#include "ui/MenuItem.h"

// Each row is parsed with TextToShortCut, and the expected code is then written back with
// ShortCutToText. The third column is the written form: lower-case input and either modifier order
// are accepted, but Shift is always written before Ctrl. A bare modifier, an unknown modifier name
// or empty text each parse to 0, and 0 writes as empty text.
TEST(ShortCutTest, TextAndKeysConvertBothWays) {
  struct Case {
    const char16_t* text;
    TShortCut sc;
    const char16_t* written;
  } cases[] = {
      {u"Ctrl+I", static_cast<TShortCut>(scCtrl | 'I'), u"Ctrl+I"},
      {u"ctrl+shift+s", static_cast<TShortCut>(scCtrl | scShift | 'S'), u"Shift+Ctrl+S"},
      {u"Alt+F4", static_cast<TShortCut>(scAlt | (vkF1 + 3)), u"Alt+F4"},
      {u"F12", vkF12, u"F12"},
      {u"Del", vkDelete, u"Del"},
      {u"Ctrl+Enter", static_cast<TShortCut>(scCtrl | vkReturn), u"Ctrl+Enter"},
      {u"Ctrl+5", static_cast<TShortCut>(scCtrl | '5'), u"Ctrl+5"},
      {u"Ctrl+", 0, u""},
      {u"Hyper+X", 0, u""},
      {u"", 0, u""},
  };
  for (const Case& c : cases) {
    // The input text is streamed into each failure message to name the row that failed.
    EXPECT_EQ(TextToShortCut(c.text), c.sc) << ToUtf8(c.text);
    EXPECT_EQ(ShortCutToText(c.sc), c.written) << ToUtf8(c.text);
  }
  // ShortCut must build the same code from a key and a TShiftState, whether the set is
  // brace-initialised or built up with the << operator.
  EXPECT_EQ(ShortCut('I', TShiftState{ssCtrl}), TextToShortCut(u"Ctrl+I"));
  EXPECT_EQ(ShortCut('P', TShiftState() << ssCtrl << ssShift), TextToShortCut(u"Shift+Ctrl+P"));
  uint16_t key = 0;
  TShiftState shift;
  // ShortCutToKey splits a code into its key and its shift state through the two out-parameters.
  // For Alt+X that is key 'X', with Alt set and Ctrl clear.
  ShortCutToKey(TextToShortCut(u"Alt+X"), key, shift);
  EXPECT_EQ(key, 'X');
  EXPECT_TRUE(shift.Contains(ssAlt));
  EXPECT_FALSE(shift.Contains(ssCtrl));
}

class MenuTest : public UiTest {};

TEST_F(MenuTest, MenuBarCarriesTheItemsWithCaptionsAndShortcuts) {
  auto* form = new TForm(Application);
  auto* menu = new TMainMenu(form);
  auto* file = new TMenuItem(form);
  file->SetCaption(u"&File");
  auto* save = new TMenuItem(form);
  save->SetCaption(u"Save Screenshot");
  save->SetShortCut(TextToShortCut(u"Ctrl+I"));
  file->Add(save);
  menu->Add(file);
  // Client height is read before SetMenu; the next check requires that showing the bar leaves
  // ClientHeight unchanged.
  int clientHeight = form->ClientHeight();
  form->SetMenu(menu);
  EXPECT_EQ(form->ClientHeight(), clientHeight) << "the menu bar does not eat the client area";
  auto* tool = new TMenuItem(form);
  tool->SetCaption(u"Tool");
  menu->Add(tool);

  // The bar is found as a Qt child of the form's widget, so these checks read what Qt shows rather
  // than the wrapper's own item lists.
  auto* bar = form->Widget()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 2);
  EXPECT_EQ(bar->actions()[0]->text(), QStringLiteral("&File"));
  EXPECT_EQ(bar->actions()[1]->text(), QStringLiteral("Tool"));
  ASSERT_NE(file->SubMenu(), nullptr);
  EXPECT_EQ(file->SubMenu()->actions().size(), 1);
  // The code set through SetShortCut must reach the item's QAction as the matching QKeySequence.
  EXPECT_EQ(save->Action()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
  // FindItem must search nested items: save sits under file, not directly in the menu.
  EXPECT_EQ(menu->FindItem(TextToShortCut(u"Ctrl+I")), save);
  EXPECT_EQ(menu->Items(1), tool);
  EXPECT_EQ(menu->Count(), 2);
  EXPECT_EQ(file->Items(0), save);
  EXPECT_EQ(save->Parent(), file);
  // The form's client area starts under the bar.
  EXPECT_EQ(form->ClientToScreen(POINT{0, 0}).y - form->Widget()->mapToGlobal(QPoint(0, 0)).y(), bar->height());
}

// Click and QAction::trigger both run OnClick. Each counts while the item is enabled, and neither
// does when it is disabled. When the handler throws, Click passes the exception to its caller. A
// trigger coming from Qt instead turns it into exactly one error dialog that shows the exception's
// message.
TEST_F(MenuTest, ClickRunsTheHandlerOnlyWhenEnabledAndTriggerContainsExceptions) {
  TForm form(nullptr);
  TMenuItem item(&form);
  int clicks = 0;
  // The sender handed to OnClick must be the item itself.
  item.OnClick = [&](TObject* s) {
    EXPECT_EQ(s, &item);
    ++clicks;
  };
  item.Click();
  item.Action()->trigger();
  EXPECT_EQ(clicks, 2);
  item.SetEnabled(false);
  item.Click();
  item.Action()->trigger();
  EXPECT_EQ(clicks, 2);

  item.SetEnabled(true);
  item.OnClick = [](TObject*) { throw EInOutError(u"disk full"); };
  EXPECT_THROW(item.Click(), EInOutError);
  item.Action()->trigger();
  // The count is read from the fixture's dialogs object, which records the error dialog instead of
  // showing it.
  ASSERT_EQ(dialogs->Count(ScriptedDialogs::Kind::Error), 1);
  EXPECT_EQ(dialogs->Last(ScriptedDialogs::Kind::Error)->text, u"disk full");

  // The check mark is the handler's business, not the trigger's.
  item.OnClick = [&](TObject*) { item.SetChecked(!item.Checked()); };
  item.SetChecked(false);
  item.Action()->setCheckable(true);
  item.Action()->trigger();
  EXPECT_TRUE(item.Checked());
  EXPECT_TRUE(item.Action()->isChecked());
}

// Both items are owned by the form, not by the item or menu they are added to. Freeing b while it
// sits under a must take it out of a. Freeing the form must release every component it owns,
// leaving Application with none.
TEST_F(MenuTest, ItemsDestroyedWithTheFormLeaveTheMenuConsistent) {
  auto* form = new TForm(Application);
  auto* menu = new TMainMenu(form);
  auto* a = new TMenuItem(form);
  auto* b = new TMenuItem(form);
  a->Add(b);
  menu->Add(a);
  form->SetMenu(menu);
  b->Free();
  EXPECT_EQ(a->Count(), 0);
  form->Free();
  EXPECT_EQ(Application->ComponentCount(), 0);
}

// Qt's own entry for a key press that may be a shortcut (what its test
// library uses too).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

TEST_F(MenuTest, ShortcutKeyInTheWindowRunsTheItem) {
  auto* form = new TForm(Application);
  auto* menu = new TMainMenu(form);
  auto* file = new TMenuItem(form);
  file->SetCaption(u"&File");
  auto* save = new TMenuItem(form);
  save->SetCaption(u"Save Screenshot");
  save->SetShortCut(TextToShortCut(u"Ctrl+I"));
  auto* off = new TMenuItem(form);
  off->SetCaption(u"Off");
  off->SetShortCut(TextToShortCut(u"Ctrl+J"));
  off->SetEnabled(false);
  file->Add(save);
  file->Add(off);
  menu->Add(file);
  form->SetMenu(menu);
  int saves = 0, offs = 0;
  save->OnClick = [&](TObject*) { ++saves; };
  off->OnClick = [&](TObject*) { ++offs; };
  form->Show();
  form->Widget()->activateWindow();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), form->Widget());
  EXPECT_TRUE(qt_sendShortcutOverrideEvent(form->Widget(), 0, Qt::Key_I, Qt::ControlModifier, QString(), false, 1));
  EXPECT_EQ(saves, 1);
  // Ctrl+J belongs to the disabled item; its return value is not checked, only that its handler
  // never ran.
  qt_sendShortcutOverrideEvent(form->Widget(), 0, Qt::Key_J, Qt::ControlModifier, QString(), false, 1);
  EXPECT_EQ(offs, 0) << "a disabled item's shortcut does nothing";
}

// A real key press in a field: the form's menu answers before the field does,
// for keys the field would take itself (Ctrl+X cuts, Ctrl+W deletes a word).
TEST_F(MenuTest, MenuShortcutsRunFromEveryFieldBeforeTheFieldTakesTheKey) {
  // Six enabled items have shortcuts, and one of them (Ctrl+Q) sits a level deeper under More. A
  // seventh, disabled item has Ctrl+V. Each caption is the item's shortcut text.
  auto* form = new TForm(Application);
  auto* menu = new TMainMenu(form);
  auto* top = new TMenuItem(form);
  top->SetCaption(u"Tool");
  menu->Add(top);
  auto* sub = new TMenuItem(form);
  sub->SetCaption(u"More");
  top->Add(sub);
  std::map<Qt::Key, int> clicks;
  // add captures the map by reference and the key by value, so each item's handler bumps its own
  // entry in clicks.
  auto add = [&](TMenuItem* parent, const char16_t* shortcut, Qt::Key key) {
    auto* item = new TMenuItem(form);
    item->SetCaption(shortcut);
    item->SetShortCut(TextToShortCut(shortcut));
    item->OnClick = [&clicks, key](TObject*) { ++clicks[key]; };
    parent->Add(item);
    return item;
  };
  add(top, u"Ctrl+X", Qt::Key_X);
  add(top, u"Ctrl+S", Qt::Key_S);
  add(top, u"Ctrl+W", Qt::Key_W);
  add(sub, u"Ctrl+Q", Qt::Key_Q);
  add(top, u"Ctrl+N", Qt::Key_N);
  add(top, u"Ctrl+I", Qt::Key_I);
  TMenuItem* off = add(top, u"Ctrl+V", Qt::Key_V);
  off->SetEnabled(false);
  form->SetMenu(menu);
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  edit->SetBounds(0, 0, 200, 24);
  auto* memo = new TMemo(form);
  memo->SetParent(form);
  memo->SetBounds(0, 30, 200, 100);
  form->Show();
  form->Widget()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));

  // Each field pairs its Qt widget with a getter and a setter on the wrapper, so one loop drives
  // both the single-line edit and the memo.
  struct Field {
    const char* name;
    QWidget* widget;
    std::function<String()> text;
    std::function<void(const String&)> setText;
  } fields[] = {
      {"edit", edit->Widget(), [&] { return edit->Text(); }, [&](const String& t) { edit->SetText(t); }},
      {"memo", memo->Widget(), [&] { return memo->Text(); }, [&](const String& t) { memo->SetText(t); }},
  };
  for (const Field& f : fields) {
    f.widget->setFocus();
    ASSERT_TRUE(f.widget->hasFocus()) << f.name;
    // For each key the text is reset and fully selected with Ctrl+A. A field that acted on the key
    // itself (cutting, deleting a word) would change the selected text. So the unchanged text
    // together with one click shows that the menu item took the key first.
    for (Qt::Key key : {Qt::Key_X, Qt::Key_S, Qt::Key_W, Qt::Key_Q, Qt::Key_N, Qt::Key_I}) {
      clicks.clear();
      f.setText(u"http://127.0.0.1/one two");
      QTest::keyClick(f.widget, Qt::Key_A, Qt::ControlModifier);  // selects the whole text
      QTest::keyClick(f.widget, key, Qt::ControlModifier);
      EXPECT_EQ(clicks[key], 1) << f.name << " " << QKeySequence(key).toString().toStdString();
      EXPECT_EQ(f.text(), u"http://127.0.0.1/one two") << f.name << " kept its text";
    }
    // A key whose item is disabled stays the field's: Ctrl+V pastes.
    clicks.clear();
    // The clipboard is filled so that a paste is visible: the selected abc turning into pasted
    // shows that the field, not the disabled item, handled Ctrl+V.
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    f.setText(u"abc");
    QTest::keyClick(f.widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f.widget, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(clicks[Qt::Key_V], 0) << f.name;
    EXPECT_EQ(f.text(), u"pasted") << f.name;
  }
  // Freeing the form also releases the menu, the items and the two fields, since the form owns
  // them all.
  form->Free();
}
