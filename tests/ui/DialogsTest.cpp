/*
 * Tests the Qt dialog service with real modal dialogs, and the scripted service that the fixture
 * installs. A Qt test first arms WhenModal, whose timer waits until a modal widget is visible,
 * then reads or presses its parts and closes it, so that the blocking service call returns with an
 * answer. ShownDialog reads the text and placement the dialog shows. The scripted tests instead
 * queue answers on the fixture's `dialogs`, call the library-level dialog functions, and compare
 * the records it keeps of each call's arguments.
 */
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <filesystem>

#include "UiFixture.h"
#include "qt/QtText.h"
#include "support/ShownDialog.h"
#include "support/TempFolder.h"
#include "ui/Dialogs.h"
#include "ui/OpenDialog.h"
#include "ui/QtDialogService.h"
#include "ui/SaveDialog.h"

namespace {
// Runs `act` on the modal dialog as soon as it is open.
void WhenModal(std::function<void(QWidget*)> act) {
  // The timer has no parent and deletes itself through deleteLater. It has to be started before
  // the blocking call, because polling every 5 ms inside that call's event loop is the only way to
  // reach the dialog.
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    QWidget* w = QApplication::activeModalWidget();
    // Ticks that come before the dialog is shown do nothing, so `act` always sees the dialog laid
    // out and visible.
    if (!w || !w->isVisible()) return;
    // Stopping before `act` runs means a later tick cannot run it a second time while `act` is
    // still working on the dialog.
    timer->stop();
    timer->deleteLater();
    act(w);
  });
  timer->start();
}

void TypeInto(QWidget* w, const QString& text) {
  for (QChar c : text) {
    // The field inserts the event's text whatever the key code is, so Key_X serves for every
    // character. Only presses are sent.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
  }
}

void PressKey(QWidget* w, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

// Returns the first descendant button whose text matches exactly, or nullptr when none does.
QAbstractButton* ButtonWithText(QWidget* w, const QString& text) {
  for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

// Each kind of box and prompt, opened with a caption and a text; `act` runs
// while it is open and the dialog is closed after it.
enum class Shown { MessageBox, MessageDlg, Error, InputQuery };
const Shown kEveryDialog[] = {Shown::MessageBox, Shown::MessageDlg, Shown::Error, Shown::InputQuery};
const char* NameOf(Shown kind) {
  switch (kind) {
    case Shown::MessageBox: return "MessageBox";
    case Shown::MessageDlg: return "MessageDlg";
    case Shown::Error: return "ShowError";
    // The default case covers InputQuery.
    default: return "InputQuery";
  }
}

void OpenWhile(TDialogService& service, Shown kind, const String& caption, const String& text,
               std::function<void(QWidget*)> act) {
  // done(0) closes the dialog once `act` has finished, so the blocking call returns for every
  // kind. The value it returns is not used.
  WhenModal([act](QWidget* dialog) {
    act(dialog);
    static_cast<QDialog*>(dialog)->done(0);
  });
  // InputQuery needs a string it can edit, and whatever it leaves there is thrown away.
  String value = u"preset";
  switch (kind) {
    case Shown::MessageBox: service.MessageBox(text, caption, MB_YESNO | MB_ICONWARNING); break;
    case Shown::MessageDlg:
      Application->SetTitle(caption);  // a dialog of no type shows the application's title
      service.MessageDlg(text, mtCustom, TMsgDlgButtons{mbYes, mbNo}, 0);
      break;
    case Shown::Error: service.ShowError(text, caption); break;
    case Shown::InputQuery: service.InputQuery(caption, text, value); break;
  }
}
}  // namespace

class QtDialogsTest : public UiTest {
 protected:
  QtDialogService qt;
};

TEST_F(QtDialogsTest, InputQueryTakesAtMost255CharactersAndOkReturnsTheText) {
  String value = u"window.getComputedStyle(document.body).backgroundColor";
  QString seenTitle, seenPrompt, seenPreset, okText, cancelText;
  bool presetSelected = false;
  WhenModal([&](QWidget* dialog) {
    seenTitle = dialog->windowTitle();
    seenPrompt = ShownDialog::Of(dialog).text;
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("InputQueryEdit"));
    seenPreset = edit->text();
    presetSelected = edit->selectedText() == edit->text();
    okText = dialog->findChild<QPushButton*>(QStringLiteral("InputQueryOK"))->text();
    cancelText = dialog->findChild<QPushButton*>(QStringLiteral("InputQueryCancel"))->text();
    // The preset is selected, so typing replaces it. The field takes only 255 of the 300
    // characters typed, which is why the value ends up as 255 'y'.
    TypeInto(edit, QString(300, u'y'));
    dialog->findChild<QPushButton*>(QStringLiteral("InputQueryOK"))->click();
  });
  EXPECT_TRUE(qt.InputQuery(u"Inject Script", u"Enter script code:\nEnter the JavaScript code", value));
  EXPECT_EQ(value, String(255, u'y')) << "the preset was selected, so typing replaced it";
  EXPECT_EQ(seenTitle, QStringLiteral("Inject Script"));
  EXPECT_EQ(seenPrompt, QStringLiteral("Enter script code:\nEnter the JavaScript code"));
  EXPECT_EQ(seenPreset, QStringLiteral("window.getComputedStyle(document.body).backgroundColor"));
  EXPECT_TRUE(presetSelected);
  EXPECT_EQ(okText, QStringLiteral("OK"));
  EXPECT_EQ(cancelText, QString::fromUtf8("キャンセル"));
}

// A download's address is one unbroken line of thousands of characters with
// "&" between its fields; a page's message can be taller than the screen.
// Every box and prompt stays on its screen with all its buttons, and shows
// the text whole, every "&" included.
TEST_F(QtDialogsTest, EveryBoxAndPromptFitsItsScreenAndShowsItsTextAsItIs) {
  // The address starts at 26 characters and grows by whole "mb=1&name=fileN&" fields until it is
  // at least 3000 characters long, all on one line.
  QString address = QStringLiteral("http://127.0.0.1:8000/get?");
  while (address.size() < 3000) address += QStringLiteral("mb=1&name=file%1&").arg(address.size());
  const QString wide = QStringLiteral("URI: ") + address + QStringLiteral("\r\nMime type: text/plain\r\nEnter a path.");
  QString tall;
  // The tall text is 120 lines, and each line contains "&".
  for (int i = 0; i < 120; ++i) tall += QStringLiteral("line %1 of a&b\n").arg(i);
  // Every kind of dialog is tried with the wide text alone, the tall text alone, and both
  // together.
  for (const QString& text : {wide, tall, tall + wide}) {
    for (Shown kind : kEveryDialog) {
      SCOPED_TRACE(std::string(NameOf(kind)) + ", " + std::to_string(text.size()) + " characters");
      ShownDialog shown;
      OpenWhile(qt, kind, u"Download Starting", FromQString(text),
                [&](QWidget* dialog) { shown = ShownDialog::Of(dialog); });
      EXPECT_TRUE(shown.OnScreen()) << shown.Where();
      // Only the tall text and the combined text are expected to scroll; the wide text alone must
      // not.
      EXPECT_EQ(shown.scrolls, text != wide) << "only a text taller than the screen scrolls";
      // Line breaks may read as LF alone; every other character is as given.
      QString expected = text;
      // CR is removed from both sides before comparing, and comparing std::string shows the whole
      // text if the check fails.
      EXPECT_EQ(shown.text.remove(u'\r').toStdString(), expected.remove(u'\r').toStdString());
    }
  }
}

// A box is at least as wide as its caption needs in the title bar: the text
// in the title-bar font, bold, and the bar's icon and three buttons beside it
// (a window manager elides a caption that has less). A caption shows as given,
// "&" and Qt's "[*]" placeholder included.
TEST_F(QtDialogsTest, EveryBoxAndPromptIsAsWideAsItsCaptionNeedsAndShowsItAsItIs) {
  for (const char16_t* caption : {u"Browser Version Info Before WebView Creation", u"CDP Event Fired: a&b[*]c"}) {
    for (Shown kind : kEveryDialog) {
      SCOPED_TRACE(std::string(NameOf(kind)) + ", " + ToUtf8(caption));
      int width = 0, needed = 0;
      QString title;
      OpenWhile(qt, kind, caption, u"102.0.5005.177", [&](QWidget* dialog) {
        // The width needed is the caption's advance in the bold title-bar font, plus four
        // title-bar heights for the icon and three buttons. For example, a 300-pixel caption with
        // a 20-pixel bar needs 380.
        QFont font = QApplication::font("QMdiSubWindowTitleBar");
        font.setBold(true);
        const int bar = dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, dialog);
        needed = QFontMetrics(font).horizontalAdvance(ToQString(caption)) + 4 * bar;
        width = dialog->frameGeometry().width();
        // The window handle's title is the one passed to the window system after Qt has handled
        // "[*]". Matching it to the caption checks that both the placeholder and "&" pass through
        // unchanged.
        title = dialog->windowHandle()->title();
      });
      EXPECT_GE(width, needed);
      EXPECT_EQ(title.toStdString(), ToUtf8(caption));
    }
  }
}

TEST_F(QtDialogsTest, InputQueryShowsALongerPresetWholeAndTypingNeverLengthensIt) {
  // The folder prefix is 18 characters and is followed by 282 more, so the preset is 300
  // characters long, above the field's 255.
  const QString preset = QString::fromUtf8("/home/u/Downloads/") + QString(282, QChar(0x65E5));  // 300 characters
  String value = FromQString(preset);
  QString seenPreset, afterTypingAtTheEnd, afterDeleteAndType;
  WhenModal([&](QWidget* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("InputQueryEdit"));
    seenPreset = edit->text();
    edit->end(false);
    // With the cursor at the end of a field already over its limit, typing adds nothing.
    TypeInto(edit, QStringLiteral("zz"));
    afterTypingAtTheEnd = edit->text();
    // Backspace brings the text down to 299 characters, and typing "zz" afterwards still leaves
    // 299, so the field never grows while it is over the limit.
    PressKey(edit, Qt::Key_Backspace);
    TypeInto(edit, QStringLiteral("zz"));
    afterDeleteAndType = edit->text();
    // Once the whole text is selected, the 300 characters typed replace it and are cut to 255.
    edit->selectAll();
    TypeInto(edit, QString(300, u'y'));
    dialog->findChild<QPushButton*>(QStringLiteral("InputQueryOK"))->click();
  });
  EXPECT_TRUE(qt.InputQuery(u"Download Starting", u"URI: x", value));
  EXPECT_EQ(seenPreset.toStdString(), preset.toStdString());
  EXPECT_EQ(afterTypingAtTheEnd.toStdString(), preset.toStdString());
  EXPECT_EQ(afterDeleteAndType.toStdString(), preset.left(299).toStdString());
  EXPECT_EQ(value, String(255, u'y'));
}

TEST_F(QtDialogsTest, InputQueryCancelOrEscapeLeavesTheValue) {
  // Both the Cancel button and Escape are tried, and in both cases the typed "changed" must not
  // reach the value.
  for (bool escape : {false, true}) {
    String value = u"preset";
    WhenModal([&](QWidget* dialog) {
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("InputQueryEdit"));
      TypeInto(edit, QStringLiteral("changed"));
      if (escape)
        PressKey(dialog, Qt::Key_Escape);
      else
        dialog->findChild<QPushButton*>(QStringLiteral("InputQueryCancel"))->click();
    });
    EXPECT_FALSE(qt.InputQuery(u"Proxy Server", u"Enter proxy server:", value)) << escape;
    EXPECT_EQ(value, u"preset");
  }
}

TEST_F(QtDialogsTest, ConfirmationDialogHasTheLibrarysTitleAndButtons) {
  struct Case {
    bool clickYes;
    int result;
  } cases[] = {{true, mrYes}, {false, mrNo}};
  for (const Case& c : cases) {
    QString title;
    bool hasYes = false, hasNo = false;
    WhenModal([&](QWidget* box) {
      title = box->windowTitle();
      QAbstractButton* yes = ButtonWithText(box, QString::fromUtf8("はい"));
      hasYes = yes != nullptr;
      hasNo = ButtonWithText(box, QString::fromUtf8("いいえ")) != nullptr;
      if (c.clickYes && yes)
        yes->click();
      else
        PressKey(box, Qt::Key_Escape);  // answers No when there is no Cancel
    });
    EXPECT_EQ(qt.MessageDlg(u"Do you want to download?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0), c.result);
    EXPECT_EQ(title, QString::fromUtf8("確認"));
    EXPECT_TRUE(hasYes);
    EXPECT_TRUE(hasNo);
  }
}

TEST_F(QtDialogsTest, MessageBoxIconAndButtonsFollowTheFlags) {
  struct Case {
    UINT flags;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton press;
    int result;
  } cases[] = {
      {0x24, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, IDYES},
      {0x34, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, IDNO},
      {0x40, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok, IDOK},
      {0x10, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, IDOK},
      {0x00, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok, IDOK},
  };
  for (const Case& c : cases) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QString text, title;
    WhenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box) return;
      icon = box->icon();
      buttons = box->standardButtons();
      text = box->text();
      title = box->windowTitle();
      // The answer is the button pressed, which the service maps to the ID value listed in the
      // case.
      box->button(c.press)->click();
    });
    EXPECT_EQ(qt.MessageBox(u"Process ID: 42\n", u"Process Info", c.flags), c.result) << c.flags;
    EXPECT_EQ(icon, c.icon) << c.flags;
    EXPECT_EQ(buttons, c.buttons) << c.flags;
    EXPECT_EQ(text, QStringLiteral("Process ID: 42\n"));
    EXPECT_EQ(title, QStringLiteral("Process Info"));
  }
}

TEST_F(QtDialogsTest, FileDialogFiltersAndSaveWithDefaultExtension) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"PNG files (*.png)|*.png", u"PNG files (*.png) (*.png)"},
      {u"PDF|*.pdf|All files|*.*", u"PDF (*.pdf);;All files (*.*)"},
      {u"Images|*.png;*.jpg", u"Images (*.png *.jpg)"},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(QtDialogService::QtFilter(c.in), c.out);

  TempFolder folder("tarnwick-ui-filedialog");
  ASSERT_TRUE(folder);
  const std::filesystem::path dir = folder.Path();
  TFileDialogRequest request;
  request.Kind = TFileDialogKind::Save;
  request.Title = u"Save Screenshot";
  request.Filter = u"PNG|*.png";
  request.DefaultExt = u"png";
  request.InitialDir = FromUtf8(dir.string());
  QString title, suffix;
  bool saving = false;
  WhenModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    if (!dialog) return;
    title = dialog->windowTitle();
    suffix = dialog->defaultSuffix();
    saving = dialog->acceptMode() == QFileDialog::AcceptSave;
    // The name is chosen without an extension, so the default suffix turns it into shot.png inside
    // InitialDir.
    dialog->selectFile(QStringLiteral("shot"));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  String name;
  EXPECT_TRUE(qt.ExecuteFileDialog(request, name));
  EXPECT_EQ(name, FromUtf8((dir / "shot.png").string()));
  EXPECT_EQ(title, QStringLiteral("Save Screenshot"));
  EXPECT_EQ(suffix, QStringLiteral("png"));
  EXPECT_TRUE(saving);
}

// A name in a folder that does not exist: with ofPathMustExist the dialog
// says so and stays open, and a name in an existing folder is then taken;
// without it the name is taken as given.
TEST_F(QtDialogsTest, FileDialogRefusesANameInAMissingFolderWhenThePathMustExist) {
  TempFolder folder("tarnwick-ui-pathmustexist");
  ASSERT_TRUE(folder);
  const std::filesystem::path dir = folder.Path();
  // This name lies inside a folder that is never created, so its path does not exist.
  const QString missing = QString::fromStdString((dir / "no-such-folder" / "shot.png").string());
  const QString existing = QString::fromStdString((dir / "shot.png").string());
  struct Case {
    const char* name;
    TFileDialogKind kind;
    TOpenOptions options;
    bool refused;
  } cases[] = {
      {"save, path must exist", TFileDialogKind::Save, TOpenOptions{ofPathMustExist, ofOverwritePrompt}, true},
      {"open, path must exist", TFileDialogKind::Open, TOpenOptions{ofPathMustExist}, true},
      {"save, path need not exist", TFileDialogKind::Save, TOpenOptions{ofOverwritePrompt}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFileDialogRequest request;
    request.Kind = c.kind;
    request.Title = u"Screenshot file";
    request.Options = c.options;
    request.InitialDir = FromUtf8(dir.string());
    QString boxText, boxTitle;
    // A warning comes up inside the dialog's accept: answered as it shows.
    QTimer boxWatch;
    boxWatch.setInterval(5);
    // A second timer, one per case on the stack, answers a warning box that opens inside the
    // dialog's accept, while the file dialog's own handler is still waiting for accept to return.
    QObject::connect(&boxWatch, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      boxText = box->text();
      boxTitle = box->windowTitle();
      box->accept();
    });
    boxWatch.start();
    bool openAfterTheBox = false;
    WhenModal([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      // "fileNameEdit" is the name field inside Qt's widget-based file dialog, and it is only
      // found when that dialog is the one in use.
      auto* field = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
      if (!field) {
        w->close();  // fails the case below instead of waiting for good
        return;
      }
      field->setText(missing);
      QMetaObject::invokeMethod(dialog, "accept");
      // Accept has returned by this point, with any box already answered. If the dialog is still
      // visible, the name was refused.
      openAfterTheBox = dialog->isVisible();
      if (!openAfterTheBox) return;
      field->setText(existing);
      QMetaObject::invokeMethod(dialog, "accept");
    });
    // The starting name is replaced by the path that was finally accepted.
    String name = u"WebView2_Screenshot.png";
    ASSERT_TRUE(qt.ExecuteFileDialog(request, name));
    if (c.refused) {
      EXPECT_TRUE(openAfterTheBox);
      // The warning gives the path followed by two fixed lines, and its title is the request's
      // title.
      EXPECT_EQ(boxText, missing + QStringLiteral("\nPath does not exist.\nCheck the path and try again."));
      EXPECT_EQ(boxTitle, QStringLiteral("Screenshot file"));
      EXPECT_EQ(name, FromUtf8(existing.toStdString()));
    } else {
      EXPECT_FALSE(openAfterTheBox);
      EXPECT_TRUE(boxText.isEmpty()) << boxText.toStdString();
      EXPECT_EQ(name, FromUtf8(missing.toStdString()));
    }
  }
}

class ScriptedDialogsTest : public UiTest {};

// The library's dialog calls hand the service what they were given and
// return its answer as it came, whatever it is.
TEST_F(ScriptedDialogsTest, DialogCallsHandTheServiceTheirArgumentsAndReturnItsAnswer) {
  // Every answer is passed back unchanged, including 0 and 42, which are not standard answers.
  for (int answer : {IDYES, IDNO, IDCANCEL, 0, 42}) {
    SCOPED_TRACE(answer);
    dialogs->ClearRecords();
    // Two answers are queued, one for each of the two calls below.
    dialogs->QueueAnswer(answer);
    dialogs->QueueAnswer(answer);
    EXPECT_EQ(Application->MessageBox(u"Crash?\n%s", u"Process failed", 0x24), answer);
    EXPECT_EQ(MessageDlg(u"Download?", mtConfirmation, TMsgDlgButtons() << mbYes << mbNo, 7), answer);
    const auto& r = dialogs->Records();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kind, ScriptedDialogs::Kind::MessageBox);
    // The "%s" arrives as written; nothing formats it.
    EXPECT_EQ(r[0].text, u"Crash?\n%s");
    EXPECT_EQ(r[0].caption, u"Process failed");
    EXPECT_EQ(r[0].flags, 0x24u);
    EXPECT_EQ(r[1].kind, ScriptedDialogs::Kind::MessageDlg);
    EXPECT_EQ(r[1].text, u"Download?");
    EXPECT_EQ(r[1].dlgType, mtConfirmation);
    EXPECT_TRUE(r[1].buttons == (TMsgDlgButtons{mbYes, mbNo}));
    EXPECT_EQ(r[1].helpCtx, 7);
  }

  dialogs->ClearRecords();
  // No answer is queued for ShowMessage. It is recorded as a MessageDlg with type mtCustom and
  // only an OK button.
  ShowMessage(u"Done");
  ASSERT_EQ(dialogs->Records().size(), 1u);
  EXPECT_EQ(dialogs->Records()[0].kind, ScriptedDialogs::Kind::MessageDlg);
  EXPECT_EQ(dialogs->Records()[0].text, u"Done");
  EXPECT_EQ(dialogs->Records()[0].dlgType, mtCustom);
  EXPECT_TRUE(dialogs->Records()[0].buttons == (TMsgDlgButtons{mbOK}));
}

TEST_F(ScriptedDialogsTest, InputQueryHandsOverThePresetAndTakesTheAnswer) {
  const String typed(300, u'z');  // the library passes it on: the real field is what cuts
  dialogs->QueueInput(true, typed);
  // A false answer leaves the variable as it was, and the "ignored" text is never stored.
  dialogs->QueueInput(false, u"ignored");
  String v = u"preset";
  EXPECT_TRUE(InputQuery(u"Post data", u"Enter post data:", v));
  EXPECT_EQ(v, typed);
  String w = u"keep";
  EXPECT_FALSE(InputQuery(u"Post data", u"Enter post data:", w));
  EXPECT_EQ(w, u"keep");
  // Both queued inputs are used, one by each call.
  EXPECT_TRUE(dialogs->QueuesEmpty());
  const auto& r = dialogs->Records();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].kind, ScriptedDialogs::Kind::InputQuery);
  EXPECT_EQ(r[0].caption, u"Post data");
  EXPECT_EQ(r[0].text, u"Enter post data:");
  EXPECT_EQ(r[0].value, u"preset");
  EXPECT_EQ(r[1].value, u"keep");
}

TEST_F(ScriptedDialogsTest, FileDialogComponentsGoThroughTheService) {
  TComponent owner(nullptr);
  TSaveDialog save(&owner);
  save.SetTitle(u"Print To PDF");
  save.SetFilter(u"PDF|*.pdf");
  save.SetDefaultExt(u"pdf");
  save.SetOptions(save.Options() << ofOverwritePrompt);
  save.SetFileName(u"page.pdf");
  dialogs->QueueFileName(u"/tmp/out.pdf");
  EXPECT_TRUE(save.Execute());
  EXPECT_EQ(save.FileName(), u"/tmp/out.pdf");
  const auto* r = dialogs->Last(ScriptedDialogs::Kind::FileDialog);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->file.Kind, TFileDialogKind::Save);
  EXPECT_EQ(r->file.Title, u"Print To PDF");
  EXPECT_EQ(r->file.Filter, u"PDF|*.pdf");
  EXPECT_EQ(r->file.DefaultExt, u"pdf");
  EXPECT_TRUE(r->file.Options.Contains(ofOverwritePrompt));
  // The record's value is the file name as it stood before the dialog opened.
  EXPECT_EQ(r->value, u"page.pdf");

  TOpenDialog open(&owner);
  open.SetFileName(u"msedgewebview2.exe");
  // A cancelled dialog returns false and keeps the old FileName.
  dialogs->QueueFileCancel();
  EXPECT_FALSE(open.Execute());
  EXPECT_EQ(open.FileName(), u"msedgewebview2.exe");
  EXPECT_FALSE(open.Execute()) << "empty queue cancels";
  EXPECT_EQ(dialogs->Last(ScriptedDialogs::Kind::FileDialog)->file.Kind, TFileDialogKind::Open);
}

TEST_F(ScriptedDialogsTest, OnDialogSeesTheDialogWhileItIsOpen) {
  std::vector<String> seen;
  // OnDialog is called once for each dialog, with its record, while the dialog is open, and this
  // applies to error boxes too.
  dialogs->OnDialog = [&](const ScriptedDialogs::Record& r) { seen.push_back(r.text); };
  dialogs->QueueAnswer(IDNO);
  Application->MessageBox(u"first", u"c", 0x24);
  // ShowException, with nothing queued, is recorded as an Error with the caption "tarnwick".
  Application->ShowException(u"second");
  EXPECT_EQ(seen, (std::vector<String>{u"first", u"second"}));
  EXPECT_EQ(dialogs->Last(ScriptedDialogs::Kind::Error)->caption, u"tarnwick");
}
