// The Window menu on the scripted runtime: its items, closing and creating the
// web view (also from another engine folder), closing a window, a new window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <functional>

#include "app/MainFormComponents.h"
#include "support/AppFixture.h"
#include "support/OwnApplication.h"

namespace {

using Kind = ScriptedDialogs::Kind;
using State = TBrowserControlState;

// Fixture that writes a settings file with a start address before each test, so that creations
// triggered by the menu navigate to a known page.
class WindowMenuTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // UrlStr under [Parm1] is the recorded start address that Create WebView and a new window
    // open.
    WriteIni("[Parm1]\r\nUrlStr=http://127.0.0.1:9/start\r\n");
  }

  // Windows the command made: the application owns them, the test frees them.
  std::vector<TEdgeBrowserMainForm*> WindowsOfApplication() const {
    std::vector<TEdgeBrowserMainForm*> out;
    // Scans the application's components for main-window instances; comparing the list before and
    // after a command finds the window it added.
    for (int i = 0; i < Application->ComponentCount(); ++i)
      if (auto* f = dynamic_cast<TEdgeBrowserMainForm*>(Application->Components(i))) out.push_back(f);
    return out;
  }
};

// The five Window items, in menu order: name, caption, shortcut value as stored, and a click
// handler on each.
TEST_F(WindowMenuTest, ItemsCaptionsAndShortcuts) {
  TEdgeBrowserMainForm* form = NewWindow(false);
  struct Row {
    TMenuItem* item;
    const char16_t* name;
    const char16_t* caption;
    TShortCut shortCut;
  };
  const Row rows[] = {
      {form->mniWindowCloseWebView, u"mniWindowCloseWebView", u"Close WebView", 16471},
      {form->mniWindowCreateWebView, u"mniWindowCreateWebView", u"Create WebView", 0},
      {form->mniWindowCreateWebViewFixedVersion, u"mniWindowCreateWebViewFixedVersion",
       u"Create WebView from Fixed Version distribution", 0},
      {form->mniWindowCloseWindow, u"mniWindowCloseWindow", u"Close Window", 16465},
      {form->mniWindowCreateNewWindow, u"mniWindowCreateNewWindow", u"Create New Window", 16462},
  };
  ASSERT_EQ(form->mniWindow->Count(), 5);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(form->mniWindow->Items(i), rows[i].item);
    EXPECT_EQ(rows[i].item->Name(), rows[i].name);
    EXPECT_EQ(rows[i].item->Caption(), rows[i].caption);
    EXPECT_EQ(rows[i].item->ShortCut(), rows[i].shortCut);
    EXPECT_TRUE(rows[i].item->OnClick);
  }
}

// Close WebView closes the web view, removes its NavigationStarting handler, sets the control
// state to None and clears the interface. The toolbar, the address field and the caption stay as
// they were. Go then starts a new creation and navigates to the typed address.
TEST_F(WindowMenuTest, CloseWebViewEmptiesTheAreaAndGoCreatesANewOne) {
  TEdgeBrowserMainForm* form = NewWindow();
  ScriptedWebView* first = WebViewOf(form);
  ASSERT_NE(first, nullptr);
  first->RaiseDocumentTitleChanged(u"Shown page");
  form->mniWindowCloseWebView->Click();
  EXPECT_TRUE(first->IsClosed());
  EXPECT_EQ(first->HandlerCount("NavigationStarting"), 0);
  EXPECT_EQ(form->EdgeBrowser->BrowserControlState(), State::None);
  EXPECT_EQ(form->EdgeBrowser->DefaultInterface(), nullptr);
  // Nothing of the window changes.
  EXPECT_TRUE(form->tbGo->Enabled());
  EXPECT_TRUE(form->edtAddress->Enabled());
  EXPECT_TRUE(form->tbReload->Enabled());
  EXPECT_EQ(form->Caption(), u"Shown page");

  form->edtAddress->SetText(u"127.0.0.1:9/typed");
  form->tbGo->Click();
  EXPECT_EQ(form->EdgeBrowser->BrowserControlState(), State::Creating);
  runtime.Pump();
  ASSERT_NE(WebViewOf(form), first);
  EXPECT_EQ(WebViewOf(form)->Navigations(), std::vector<String>{u"http://127.0.0.1:9/typed"});
  EXPECT_TRUE(dialogs->Records().empty());
}

// While the web view is still being created, the command is ignored and the creation finishes.
// After a failed creation, the state stays Failed and no dialog appears.
TEST_F(WindowMenuTest, CloseWebViewWithoutAWebViewDoesNothing) {
  TEdgeBrowserMainForm* form = NewWindow(false);  // still creating
  form->mniWindowCloseWebView->Click();
  EXPECT_EQ(form->EdgeBrowser->BrowserControlState(), State::Creating);
  runtime.Pump();
  EXPECT_EQ(form->EdgeBrowser->BrowserControlState(), State::Created) << "the creation went on";

  // The environment creation is made to fail so that the next window ends up in the Failed state.
  runtime.FailEnvironmentCreation(E_ACCESSDENIED);
  TEdgeBrowserMainForm* failed = NewWindow();
  ASSERT_EQ(failed->EdgeBrowser->BrowserControlState(), State::Failed);
  dialogs->ClearRecords();
  failed->mniWindowCloseWebView->Click();
  EXPECT_EQ(failed->EdgeBrowser->BrowserControlState(), State::Failed);
  EXPECT_TRUE(dialogs->Records().empty());
}

// Create WebView closes the shown web view at once and starts a creation. A second click during
// that creation asks for no further environment. The new web view opens the start address from the
// settings, not the page shown before, and uses the CustomCache folder under the test directory
// for its user data.
TEST_F(WindowMenuTest, CreateWebViewReplacesTheWebViewAndOpensTheRecordedAddress) {
  TEdgeBrowserMainForm* form = NewWindow();
  ScriptedWebView* first = WebViewOf(form);
  first->SetSource(u"http://127.0.0.1:9/shown");
  const size_t requests = runtime.EnvironmentRequests().size();
  form->mniWindowCreateWebView->Click();
  EXPECT_TRUE(first->IsClosed());
  EXPECT_EQ(form->EdgeBrowser->BrowserControlState(), State::Creating);
  form->mniWindowCreateWebView->Click();  // again while creating: nothing
  EXPECT_EQ(runtime.EnvironmentRequests().size(), requests + 1);
  runtime.Pump();
  ScriptedWebView* second = WebViewOf(form);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  EXPECT_EQ(second->Navigations(), std::vector<String>{u"http://127.0.0.1:9/start"})
      << "the recorded start address, not the page shown before";
  EXPECT_EQ(runtime.EnvironmentRequests().back().UserDataFolder, Dir() + u"/CustomCache");
}

// After a failed creation, Create WebView tries again and reaches Created once the runtime lets
// creation succeed.
TEST_F(WindowMenuTest, CreateWebViewAfterAFailedCreationTriesAgain) {
  runtime.FailEnvironmentCreation(E_ACCESSDENIED);
  TEdgeBrowserMainForm* form = NewWindow();
  ASSERT_EQ(form->EdgeBrowser->BrowserControlState(), State::Failed);
  runtime.SucceedCreation();
  form->mniWindowCreateWebView->Click();
  runtime.Pump();
  EXPECT_EQ(form->EdgeBrowser->BrowserControlState(), State::Created);
  ASSERT_NE(WebViewOf(form), nullptr);
  EXPECT_EQ(WebViewOf(form)->Navigations(), std::vector<String>{u"http://127.0.0.1:9/start"});
}

// The fixed-version item closes the web view before its file dialog opens. The folder of the
// chosen file becomes the control's executable folder and is passed to the environment request. A
// cancel still closes and recreates, with the folder there was, and the dialog offers the file
// chosen last. The folder stays for later creations in this window only and is not written to the
// settings.
TEST_F(WindowMenuTest, FixedVersionDialogAndTheFolderItSets) {
  TEdgeBrowserMainForm* form = NewWindow();
  ScriptedWebView* first = WebViewOf(form);
  const String engineDir = MakeDir("engine");
  bool closedBeforeDialog = false;
  // OnDialog runs while the dialog is showing, so it records whether the first web view was
  // already closed at that moment.
  dialogs->OnDialog = [&](const ScriptedDialogs::Record&) { closedBeforeDialog = first->IsClosed(); };
  // Only the folder part of the chosen path is kept: engineDir, without the file name.
  dialogs->QueueFileName(engineDir + u"/QtWebEngineProcess");
  form->mniWindowCreateWebViewFixedVersion->Click();
  dialogs->OnDialog = nullptr;
  EXPECT_TRUE(closedBeforeDialog) << "the web view is closed before the dialog opens";

  const ScriptedDialogs::Record* rec = dialogs->Last(Kind::FileDialog);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->file.Kind, TFileDialogKind::Open);
  EXPECT_EQ(rec->file.Title, u"Locate msedgewebview2.exe in a Fixed Distribution Folder");
  EXPECT_EQ(rec->file.DefaultExt, u"*.exe");
  EXPECT_EQ(rec->file.Filter, u"");
  // The file name the dialog starts with.
  EXPECT_EQ(rec->value, u"msedgewebview2.exe");
  for (TOpenOption o : {ofHideReadOnly, ofPathMustExist, ofFileMustExist, ofShareAware, ofEnableSizing})
    EXPECT_TRUE(rec->file.Options.Contains(o)) << o;
  EXPECT_FALSE(rec->file.Options.Contains(ofOverwritePrompt));

  EXPECT_EQ(form->EdgeBrowser->BrowserExecutableFolder(), engineDir);
  ASSERT_NE(runtime.LastEnvironmentRequest(), nullptr);
  EXPECT_EQ(runtime.LastEnvironmentRequest()->BrowserExecutableFolder, engineDir);
  runtime.Pump();
  EXPECT_EQ(form->EdgeBrowser->BrowserControlState(), State::Created);

  // Cancelled: closed all the same, created again with the folder there was;
  // the dialog offers the file chosen last.
  ScriptedWebView* second = WebViewOf(form);
  dialogs->QueueFileCancel();
  form->mniWindowCreateWebViewFixedVersion->Click();
  EXPECT_TRUE(second->IsClosed());
  EXPECT_EQ(dialogs->Last(Kind::FileDialog)->value, engineDir + u"/QtWebEngineProcess");
  EXPECT_EQ(runtime.LastEnvironmentRequest()->BrowserExecutableFolder, engineDir);
  runtime.Pump();
  EXPECT_EQ(form->EdgeBrowser->BrowserControlState(), State::Created);

  // The folder stays for every later creation in this window.
  form->mniWindowCreateWebView->Click();
  EXPECT_EQ(runtime.LastEnvironmentRequest()->BrowserExecutableFolder, engineDir);
  runtime.Pump();
  // A further window starts with the installed engine.
  NewWindow();
  // An empty folder means the installed engine is used.
  EXPECT_EQ(runtime.LastEnvironmentRequest()->BrowserExecutableFolder, u"");
  EXPECT_EQ(ReadIni().find("engine"), std::string::npos) << "the folder is not saved";
}

// A cancel before any folder has been chosen leaves the folder empty, so the installed engine is
// used.
TEST_F(WindowMenuTest, FixedVersionCancelledBeforeAnyFolderUsesTheInstalledEngine) {
  TEdgeBrowserMainForm* form = NewWindow();
  dialogs->QueueFileCancel();
  form->mniWindowCreateWebViewFixedVersion->Click();
  EXPECT_EQ(form->EdgeBrowser->BrowserExecutableFolder(), u"");
  EXPECT_EQ(runtime.LastEnvironmentRequest()->BrowserExecutableFolder, u"");
  runtime.Pump();
  EXPECT_EQ(form->EdgeBrowser->BrowserControlState(), State::Created);
}

// The folder is taken from the chosen file even when no engine is there. The failed creation is
// reported in an error box, and later creations in this window keep that folder.
TEST_F(WindowMenuTest, FixedVersionFolderWithoutAnEngineReportsTheFailedCreation) {
  TEdgeBrowserMainForm* form = NewWindow();
  const String other = MakeDir("no-engine");
  runtime.FailEnvironmentCreation(HRESULT_FILE_NOT_FOUND);
  dialogs->QueueFileName(other + u"/notes.txt");
  form->mniWindowCreateWebViewFixedVersion->Click();
  runtime.Pump();
  EXPECT_EQ(form->EdgeBrowser->BrowserControlState(), State::Failed);
  EXPECT_EQ(form->EdgeBrowser->BrowserExecutableFolder(), other);
  const ScriptedDialogs::Record* box = dialogs->Last(Kind::MessageBox);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text,
            u"Could not find Edge installation. Do you have a version installed that''s compatible with this "
            u"WebView2 SDK version?");
  EXPECT_EQ(box->flags, UINT(MB_OK | MB_ICONERROR));
  // Every later creation in this window uses the folder too.
  form->mniWindowCreateWebView->Click();
  EXPECT_EQ(runtime.LastEnvironmentRequest()->BrowserExecutableFolder, other);
}

// Every road that closes a further window hides it after saving and closes
// its web view, so that its page stops; a refused close keeps both.
TEST_F(WindowMenuTest, ClosingAFurtherWindowSavesHidesItAndClosesItsWebView) {
  // Each row is one way of closing the window: the menu item, the title bar, or the page's own
  // close request.
  struct Row {
    const char* road;
    const char16_t* address;
    std::function<void(TEdgeBrowserMainForm*, ScriptedWebView*)> close;
  };
  // clang-format off
  const Row rows[] = {
      {"Close Window", u"http://127.0.0.1:9/menu", [](TEdgeBrowserMainForm* w, ScriptedWebView*) { w->mniWindowCloseWindow->Click(); }},
      {"title bar", u"http://127.0.0.1:9/title-bar", [](TEdgeBrowserMainForm* w, ScriptedWebView*) { w->Widget()->close(); }},
      {"the page's close request", u"http://127.0.0.1:9/page", [](TEdgeBrowserMainForm*, ScriptedWebView* wv) { wv->RaiseWindowCloseRequested(); }},
  };
  // clang-format on
  TEdgeBrowserMainForm* first = NewWindow();
  first->Show();
  ScriptedWebView* firstView = WebViewOf(first);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.road);
    // A further window, not the application's main form, so closing it must not end the program.
    TEdgeBrowserMainForm* further = NewWindow();
    ASSERT_NE(Application->MainForm(), further);
    further->Show();
    ScriptedWebView* view = WebViewOf(further);
    ASSERT_NE(view, nullptr);
    // Kept to check that closing the window neither frees nor replaces the hint window.
    THintWindow* hint = HintWindow;
    const String address = row.address;
    further->edtAddress->SetText(address);
    const size_t requests = runtime.EnvironmentRequests().size();

    row.close(further, view);
    EXPECT_FALSE(further->Visible());
    // The address typed into the field is the one saved as UrlStr.
    EXPECT_NE(ReadIni().find("UrlStr=" + ToUtf8(address)), std::string::npos) << ReadIni();
    EXPECT_TRUE(view->IsClosed()) << "a hidden window's page must not run on";
    EXPECT_EQ(further->EdgeBrowser->BrowserControlState(), State::None);
    QApplication::processEvents();
    // The native window is only released once pending events have been processed.
    EXPECT_FALSE(further->HandleAllocated()) << "its native window is given back";
    runtime.Pump();
    // A Pump after the close starts no creation for the hidden window.
    EXPECT_EQ(runtime.EnvironmentRequests().size(), requests) << "no new web view for a hidden window";
    // The window object and what it owns stay for whatever refers to them.
    EXPECT_EQ(HintWindow, hint);
    EXPECT_EQ(further->edtAddress->Text(), address);
    EXPECT_TRUE(first->Visible());
    EXPECT_FALSE(firstView->IsClosed());
    EXPECT_FALSE(Application->Terminated());
  }

  // Settings that cannot be written refuse the close: window and page stay.
  TEdgeBrowserMainForm* further = NewWindow();
  further->Show();
  ScriptedWebView* view = WebViewOf(further);
  // Replacing the settings file with a directory of the same name makes saving fail, so
  // CloseWindow refuses.
  std::filesystem::remove(ToUtf8(IniPath()));
  std::filesystem::create_directory(ToUtf8(IniPath()));
  EXPECT_FALSE(CloseWindow(further));
  EXPECT_TRUE(further->Visible());
  EXPECT_FALSE(view->IsClosed());
  EXPECT_EQ(further->EdgeBrowser->BrowserControlState(), State::Created);
  QApplication::processEvents();
  EXPECT_TRUE(further->HandleAllocated());
  // Removes the empty directory so that the settings path is free again.
  std::filesystem::remove(ToUtf8(IniPath()));
}

// On the application's main form, Close Window ends the program: it saves and hides the window
// but, unlike a further window, leaves the web view open and keeps the native window.
TEST_F(WindowMenuTest, CloseWindowOnTheFirstWindowEndsTheProgram) {
  // A separate application, so that the window created next becomes that application's main form.
  OwnApplication own(Dir() + u"/tarnwick");
  TEdgeBrowserMainForm* first = nullptr;
  own.app.CreateForm(first);  // the program's first window: the main form
  runtime.Pump();
  ASSERT_EQ(own.app.MainForm(), first);
  first->Show();
  first->edtAddress->SetText(u"http://127.0.0.1:9/first");
  first->mniWindowCloseWindow->Click();
  EXPECT_TRUE(own.app.Terminated());
  EXPECT_FALSE(first->Visible());
  EXPECT_NE(ReadIni().find("UrlStr=http://127.0.0.1:9/first"), std::string::npos);
  EXPECT_TRUE(own.dialogs->Records().empty());
  EXPECT_FALSE(WebViewOf(first)->IsClosed()) << "the program's end destroys it";
  QApplication::processEvents();
  EXPECT_TRUE(first->HandleAllocated());
}

// Create New Window opens a visible window that the application owns, that is not its main form,
// and that has no minimise icon. It gets its own hint window, reads the settings saved at the
// moment of the click, and navigates its own web view to the saved address.
TEST_F(WindowMenuTest, CreateNewWindowOpensAnOwnedWindowWithoutMinimiseIcon) {
  TEdgeBrowserMainForm* first = NewWindow();
  first->Show();
  THintWindow* firstHint = HintWindow;
  // The new window reads the settings as saved at that moment.
  WriteIni("[Parm1]\r\nUrlStr=http://127.0.0.1:9/saved\r\nOutpFolder=" + ToUtf8(Dir()) + "\r\n");
  const auto before = WindowsOfApplication();
  first->mniWindowCreateNewWindow->Click();
  auto after = WindowsOfApplication();
  ASSERT_EQ(after.size(), before.size() + 1);
  TEdgeBrowserMainForm* created = after.back();
  // Frees the created window when the test returns, including an early return from a failed ASSERT
  // below.
  struct Free {
    TEdgeBrowserMainForm* form;
    ~Free() { form->Free(); }
  } freeLater{created};

  EXPECT_TRUE(created->Visible());
  EXPECT_EQ(created->Owner(), Application);
  EXPECT_NE(Application->MainForm(), created);
  EXPECT_EQ(created->Caption(), u"Main Form");
  EXPECT_FALSE(created->BorderIcons().Contains(biMinimize));
  EXPECT_TRUE(created->BorderIcons().Contains(biSystemMenu));
  EXPECT_TRUE(created->BorderIcons().Contains(biMaximize));
  EXPECT_TRUE(first->BorderIcons().Contains(biMinimize)) << "the first window keeps its icons";
  // For a top-level window, GWLP_HWNDPARENT holds its owner, so the new window is owned by the
  // application's window.
  EXPECT_EQ(GetWindowLongPtrW(created->Handle(), GWLP_HWNDPARENT), static_cast<LONG_PTR>(Application->Handle()));
  EXPECT_NE(HintWindow, firstHint);
  EXPECT_EQ(HintWindow->Owner(), created);
  EXPECT_EQ(created->EdOutpFolder->Text(), Dir());
  EXPECT_TRUE(created->FFullScreenAllowed);
  EXPECT_FALSE(created->FBlockImages);

  runtime.Pump();
  ASSERT_NE(WebViewOf(created), nullptr);
  EXPECT_NE(WebViewOf(created), WebViewOf(first));
  EXPECT_EQ(WebViewOf(created)->Navigations(), std::vector<String>{u"http://127.0.0.1:9/saved"});
  EXPECT_TRUE(created->tbGo->Enabled());
}

}  // namespace
