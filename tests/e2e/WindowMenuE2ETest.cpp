// The Window menu on the real engine: closing and creating the web view, an
// engine folder chosen in the dialog, further windows and their closing.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QTimer>
#include <QWebEngineView>
#include <QWidget>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "E2EWindow.h"
#include "app/MainFormComponents.h"
#include "support/OwnApplication.h"

namespace {

using Kind = ScriptedDialogs::Kind;
using State = TBrowserControlState;

// The engine's views inside the web-view control's widget.
int ViewsIn(TEdgeBrowserMainForm* form) {
  // findChildren searches the whole widget tree below the control, so a view left behind after a
  // close would still count here.
  return static_cast<int>(form->EdgeBrowser->Widget()->findChildren<QWebEngineView*>().size());
}

// Presses the keys on the display's keyboard; the window system hands them to
// the window that holds the focus.
bool PressOnTheKeyboard(const char* keys) { return std::system((std::string("xdotool key ") + keys).c_str()) == 0; }

// The process exists and has not ended (an ended one waits as a zombie until
// its parent reaps it).
bool ProcessRuns(UINT pid) {
  // The stat file is one line: the pid, the command name in parentheses, then a one-letter state.
  // A process that is gone has no file, so getline fails and the result is false.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The search is for the last ')' because the command name may itself hold parentheses or spaces.
  // The state letter sits two characters on, past one space. Example: "123 (a) b) S 1" puts close
  // at the second ')', and line[close + 2] is 'S'.
  const size_t close = line.rfind(')');
  // A line too short to hold a state letter counts as not running. A zombie counts as ended even
  // though its stat entry still exists.
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// The fixture serves the pages the tests open and keeps the windows made by New Window so TearDown
// can free them. It also has helpers that run a separate TApplication with its own first window
// and loop.
class WindowMenuE2E : public EngineWindowTest {
 protected:
  void SetUp() override {
    EngineWindowTest::SetUp();
    // Each page has its own title and body text, so a test can tell from Caption() or Body() which
    // address a window shows.
    server.ServeBytes("/", "<html><head><title>Start</title></head><body>start page</body></html>", "text/html");
    server.ServeBytes("/typed", "<html><head><title>Typed</title></head><body>typed page</body></html>", "text/html");
    server.ServeBytes("/saved", "<html><head><title>Saved</title></head><body>saved page</body></html>", "text/html");
    // Pings the server for as long as the page runs.
    server.ServeBytes("/pinging",
                      "<html><head><title>Pinging</title></head><body>pinging<script>"
                      "setInterval(function(){ fetch('/ping?' + Date.now()); }, 50);</script></body></html>",
                      "text/html");
    // The ping target answers with an empty body; tests only count how many requests reach it.
    server.ServeBytes("/ping", "", "text/plain");
  }
  void TearDown() override {
    // Windows the commands made belong to the application.
    for (TEdgeBrowserMainForm* w : made_) w->Free();
    // Clearing the list keeps it from naming windows that are already freed.
    made_.clear();
    // The made windows are freed before the base fixture's own teardown runs.
    EngineWindowTest::TearDown();
  }
  // Walks the application's owned components in index order; the dynamic_cast skips anything that
  // is not a main form.
  std::vector<TEdgeBrowserMainForm*> WindowsOfApplication() const {
    std::vector<TEdgeBrowserMainForm*> out;
    for (int i = 0; i < Application->ComponentCount(); ++i)
      if (auto* f = dynamic_cast<TEdgeBrowserMainForm*>(Application->Components(i))) out.push_back(f);
    return out;
  }
  // The New Window command succeeds only if the form count grows by exactly one. Otherwise this
  // returns nullptr and records nothing for TearDown.
  TEdgeBrowserMainForm* CreateNewWindowFrom(TEdgeBrowserMainForm* form) {
    const size_t before = WindowsOfApplication().size();
    form->mniWindowCreateNewWindow->Click();
    auto after = WindowsOfApplication();
    if (after.size() != before + 1) return nullptr;
    // The newest form is taken as the last entry of the application's component list.
    made_.push_back(after.back());
    return after.back();
  }
  // The application's first window (its main form) on the start page.
  TEdgeBrowserMainForm* ShowFirstWindow(TApplication& app) {
    // The start address is written to the settings file before CreateForm. The test that uses this
    // then waits for the address field to show the server's root.
    WriteIni("[Parm1]\r\nUrlStr=" + server.Url("/") + "\r\n");
    TEdgeBrowserMainForm* first = nullptr;
    // CreateForm fills in 'first' through its reference argument.
    app.CreateForm(first);
    first->Show();
    return first;
  }
  // Runs the application's loop until the program is told to end; a stuck
  // loop fails, not hangs. The milliseconds it ran.
  static qint64 RunTheLoop(TApplication& app) {
    // The guard fires once after 15 seconds and calls Terminate, which makes Run return. Callers
    // expect under 10000 ms, so a run that needed the guard fails on the time check instead of
    // hanging.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&app] { app.Terminate(); });
    guard.start(15000);
    QElapsedTimer clock;
    clock.start();
    // Run blocks until the application is terminated, either by the program or by the guard.
    app.Run();
    return clock.elapsed();
  }
  // The script result comes back as JSON text. A body of start page therefore compares equal to
  // u"\"start page\"", quotes included.
  String Body(TEdgeBrowserMainForm* form) { return RunScript(form, u"document.body ? document.body.textContent : ''"); }

 private:
  // Only windows from CreateNewWindowFrom land here; each is freed in TearDown.
  std::vector<TEdgeBrowserMainForm*> made_;
};

TEST_F(WindowMenuE2E, CloseWebViewEmptiesTheAreaAndGoCreatesOneOnTheTypedAddress) {
  TEdgeBrowserMainForm* form = OpenWindow("/");
  ASSERT_EQ(ViewsIn(form), 1);
  // The control state drops to None at once, but the view widget goes away later, hence the wait
  // that follows.
  form->mniWindowCloseWebView->Click();
  EXPECT_EQ(form->EdgeBrowser->BrowserControlState(), State::None);
  ASSERT_TRUE(WaitFor([&] { return ViewsIn(form) == 0; }));
  // Go and the address field stay enabled with no web view; that is what lets the second half
  // create one.
  EXPECT_TRUE(form->tbGo->Enabled());
  EXPECT_TRUE(form->edtAddress->Enabled());

  // The count of completed navigations so far; the Go click must raise it by exactly one.
  const int before = Completions(form);
  form->edtAddress->SetText(server.UrlW("/typed"));
  form->tbGo->Click();
  ASSERT_TRUE(WaitForCompletions(form, before + 1));
  EXPECT_EQ(ViewsIn(form), 1);
  // Exactly one request for /typed means Go loaded the typed address once, in the newly made view.
  EXPECT_EQ(server.RequestCount("/typed"), 1);
  EXPECT_EQ(Body(form), u"\"typed page\"");
}

TEST_F(WindowMenuE2E, CreateWebViewOpensTheRecordedStartAddressInANewWebView) {
  TEdgeBrowserMainForm* form = OpenWindow("/");
  form->edtAddress->SetText(server.UrlW("/typed"));
  form->tbGo->Click();
  // Two completions: the start page from OpenWindow, then /typed.
  ASSERT_TRUE(WaitForCompletions(form, 2));
  // This marker lives in the old page's script state. Reading it as undefined afterwards shows
  // that state did not carry over.
  RunScript(form, u"window.marker = 'old web view'");
  form->mniWindowCreateWebView->Click();
  // Right after the click the control reports Creating; the new view's page completes later.
  EXPECT_EQ(form->EdgeBrowser->BrowserControlState(), State::Creating);
  ASSERT_TRUE(WaitForCompletions(form, 3));
  EXPECT_EQ(RunScript(form, u"typeof window.marker"), u"\"undefined\"");
  // A second request for "/" shows the new view opened the recorded start address, not the last
  // typed /typed.
  EXPECT_EQ(server.RequestCount("/"), 2);
  EXPECT_EQ(Body(form), u"\"start page\"");
  EXPECT_EQ(ViewsIn(form), 1) << "the old view is gone";
}

TEST_F(WindowMenuE2E, FixedVersionFolderWithTheEngineExecutableRuns) {
  TEdgeBrowserMainForm* form = OpenWindow("/");
  // A folder of our own that holds a copy of the engine's process executable.
  const QString engine =
      QDir(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)).filePath(QStringLiteral("QtWebEngineProcess"));
  // The engine executable is copied from Qt's library executables folder; without it the test
  // cannot build its folder.
  ASSERT_TRUE(QFile::exists(engine)) << engine.toStdString();
  const QString folder = QString::fromStdString(Dir() + "/fixed");
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QFile::copy(engine, folder + QStringLiteral("/QtWebEngineProcess")));
  // The scripted dialog answers the next file choice with the copied executable's path. The
  // control keeps only its folder, as the next check shows.
  dialogs->QueueFileName(FromUtf8((folder + QStringLiteral("/QtWebEngineProcess")).toStdString()));
  form->mniWindowCreateWebViewFixedVersion->Click();
  EXPECT_EQ(form->EdgeBrowser->BrowserExecutableFolder(), FromUtf8(folder.toStdString()));
  ASSERT_TRUE(WaitForCompletions(form, 2));
  EXPECT_EQ(form->EdgeBrowser->BrowserControlState(), State::Created);
  EXPECT_EQ(Body(form), u"\"start page\"");
  // No message box means creating the view from this folder raised no error.
  EXPECT_EQ(dialogs->Count(Kind::MessageBox), 0);
  // A version string is only read from a folder where an engine actually ran.
  EXPECT_FALSE(form->EdgeBrowser->BrowserVersionInfo().empty());
}

TEST_F(WindowMenuE2E, FixedVersionFolderWithoutTheEngineFailsWithItsErrorCode) {
  TEdgeBrowserMainForm* form = OpenWindow("/");
  const std::string folder = Dir() + "/not-an-engine";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  // The folder holds a text file only, so the dialog has a file to pick but nothing to start.
  std::ofstream(folder + "/readme.txt") << "nothing to run";
  dialogs->QueueFileName(FromUtf8(folder + "/readme.txt"));
  form->mniWindowCreateWebViewFixedVersion->Click();
  // Failure comes asynchronously, so the state is polled until it reads Failed.
  ASSERT_TRUE(WaitFor([&] { return form->EdgeBrowser->BrowserControlState() == State::Failed; }));
  EXPECT_EQ(form->EdgeBrowser->LastErrorCode(), HRESULT(0x80070002u));
  const ScriptedDialogs::Record* box = dialogs->Last(Kind::MessageBox);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text,
            u"Could not find Edge installation. Do you have a version installed that''s compatible with this "
            u"WebView2 SDK version?");
  // A failed creation leaves no view widget behind.
  EXPECT_EQ(ViewsIn(form), 0);
  EXPECT_TRUE(form->EdgeBrowser->BrowserVersionInfo().empty()) << "no engine in that folder";
}

TEST_F(WindowMenuE2E, NewWindowWorksHasNoMinimiseButtonAndClosingItHidesIt) {
  TEdgeBrowserMainForm* first = OpenWindow("/");
  // Written after the first window opened, these settings are what the second window reads: start
  // at /saved with this output folder.
  WriteIni("[Parm1]\r\nUrlStr=" + server.Url("/saved") + "\r\nOutpFolder=" + Dir() + "\r\n");
  TEdgeBrowserMainForm* second = CreateNewWindowFrom(first);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->Visible());
  const Qt::WindowFlags flags = second->Widget()->windowFlags();
  // Only the further window lacks a minimise button; the first window keeps it, as checked just
  // below.
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(first->Widget()->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  // The caption is read right after creation, before the page title replaces it.
  EXPECT_EQ(second->Caption(), u"Main Form");

  // Exactly one /saved request plus Go enabled marks the second window's start navigation as done.
  ASSERT_TRUE(WaitFor([&] { return server.RequestCount("/saved") == 1 && second->tbGo->Enabled(); }));
  ASSERT_TRUE(WaitFor([&] { return second->Caption() == u"Saved"; }));
  EXPECT_EQ(Body(second), u"\"saved page\"");
  EXPECT_EQ(second->EdOutpFolder->Text(), FromUtf8(Dir()));
  // A working browser of its own.
  second->edtAddress->SetText(server.UrlW("/typed"));
  second->tbGo->Click();
  ASSERT_TRUE(WaitFor([&] { return Body(second) == u"\"typed page\""; }));
  // Navigating the second window left the first window's page alone.
  EXPECT_EQ(Body(first), u"\"start page\"");

  second->mniWindowCloseWindow->Click();
  // Close Window on a further window only hides it; the program keeps running.
  EXPECT_FALSE(second->Visible());
  EXPECT_TRUE(first->Visible());
  EXPECT_FALSE(Application->Terminated());
  // The settings now hold the second window's current address, so closing it saved it.
  EXPECT_NE(ReadIni().find("UrlStr=" + server.Url("/typed")), std::string::npos) << ReadIni();
}

// However a further window is closed, its page stops and its engine process
// ends; the first window goes on with its own.
TEST_F(WindowMenuE2E, ClosingAFurtherWindowStopsItsPageAndEndsItsEngineProcess) {
  // Each row names one way to close a window, used in SCOPED_TRACE, plus the action that closes
  // it.
  struct Row {
    const char* road;
    std::function<void(TEdgeBrowserMainForm*)> close;
  };
  const Row rows[] = {
      {"Close Window", [](TEdgeBrowserMainForm* w) { w->mniWindowCloseWindow->Click(); }},
      {"title bar", [](TEdgeBrowserMainForm* w) { w->Widget()->close(); }},
      {"the page's window.close()",
       [this](TEdgeBrowserMainForm* w) { RunScript(w, u"setTimeout(function(){ window.close(); }, 0)"); }},
  };
  TEdgeBrowserMainForm* first = OpenWindow("/");
  // The first window's engine process id, used to tell its process apart and to check it survives
  // every close.
  const UINT firstPid = first->EdgeBrowser->BrowserProcessID();
  ASSERT_NE(firstPid, 0u);
  // Each further window made from here on reads this and starts on the pinging page.
  WriteIni("[Parm1]\r\nUrlStr=" + server.Url("/pinging") + "\r\n");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.road);
    TEdgeBrowserMainForm* further = CreateNewWindowFrom(first);
    ASSERT_NE(further, nullptr);
    const int pingsBefore = server.RequestCount("/ping");
    // At least three new pings show the page's timer is running before the close.
    ASSERT_TRUE(WaitFor([&] { return server.RequestCount("/ping") >= pingsBefore + 3; })) << "the page runs";
    const UINT pid = further->EdgeBrowser->BrowserProcessID();
    ASSERT_NE(pid, 0u);
    ASSERT_NE(pid, firstPid) << "each window's page has an engine process of its own";
    ASSERT_TRUE(ProcessRuns(pid));

    row.close(further);
    ASSERT_TRUE(WaitFor([&] { return !further->Visible(); }));
    EXPECT_NE(ReadIni().find("UrlStr=" + server.Url("/pinging")), std::string::npos) << ReadIni();
    EXPECT_EQ(further->EdgeBrowser->BrowserControlState(), State::None);
    EXPECT_EQ(ViewsIn(further), 0);
    // This fails with its message if the native window handle is still allocated.
    EXPECT_TRUE(WaitFor([&] { return !further->HandleAllocated(); })) << "its native window stays";
    // The wait is 10000 ms here, since the process must exit or turn zombie and that can take a
    // while.
    EXPECT_TRUE(WaitFor([&] { return !ProcessRuns(pid); }, 10000)) << "engine process " << pid << " lives on";
    // A ping under way at the close may still land; after that none may (a
    // hidden page's timers run at least once a second).
    Spin(500);
    // Half a second lets a ping already in flight arrive. Over the next 1.5 s a page still running
    // would add at least one more.
    const int pingsAfter = server.RequestCount("/ping");
    Spin(1500);
    EXPECT_EQ(server.RequestCount("/ping"), pingsAfter) << "the hidden window's page goes on running";
    // Still None after the quiet period, so nothing recreated the web view.
    EXPECT_EQ(further->EdgeBrowser->BrowserControlState(), State::None) << "nothing creates it again";

    EXPECT_TRUE(first->Visible());
    // The first window's engine process outlives each further window's close.
    EXPECT_TRUE(ProcessRuns(firstPid));
    EXPECT_EQ(Body(first), u"\"start page\"");
  }
}

TEST_F(WindowMenuE2E, CloseWindowOnTheFirstWindowEndsTheProgram) {
  // This test ends an application's loop, so it runs on its own TApplication with its own folder
  // and scripted dialogs, not the shared Application.
  OwnApplication own(FromUtf8(Dir() + "/tarnwick"));
  TApplication& app = own.app;
  TEdgeBrowserMainForm* first = ShowFirstWindow(app);
  // The address field showing the start URL shows the form has read its settings.
  ASSERT_TRUE(WaitFor([&] { return first->edtAddress->Text() == server.UrlW("/"); }));
  // The loop ends when the first window closes.
  const String typed = server.UrlW("/typed");
  // The single shot, queued on the first window's widget, fires only once Run has started the
  // loop; it types an address and then closes the window.
  QTimer::singleShot(300, first->Widget(), [first, typed] {
    first->edtAddress->SetText(typed);
    first->mniWindowCloseWindow->Click();
  });
  // Ending well under the guard's 15 seconds shows closing the first window ended the loop itself.
  EXPECT_LT(RunTheLoop(app), 10000);
  EXPECT_TRUE(app.Terminated());
  EXPECT_FALSE(first->Visible());
  // The typed address was saved on the way out even though it was never visited.
  EXPECT_NE(ReadIni().find("UrlStr=" + server.Url("/typed")), std::string::npos) << ReadIni();
  EXPECT_TRUE(own.dialogs->Records().empty());
}

// Ctrl+Q pressed on the keyboard, with the focus in a field of the window or
// in its page.
TEST_F(WindowMenuE2E, CtrlQPressedInAFurtherWindowHidesItAfterSaving) {
  TEdgeBrowserMainForm* first = OpenWindow("/");
  // First pass: focus in the output folder field. Second pass: focus in the page.
  for (bool inPage : {false, true}) {
    SCOPED_TRACE(inPage ? "focus in the page" : "focus in the output folder field");
    TEdgeBrowserMainForm* second = CreateNewWindowFrom(first);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(WaitFor([&] { return second->tbGo->Enabled() && second->Caption() == u"Start"; }));
    // The keystroke goes to whichever window holds the focus, so the second window must be active
    // first.
    second->Widget()->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return second->Widget()->isActiveWindow(); }));
    const std::string folder = Dir() + (inPage ? "/page" : "/field");
    second->EdOutpFolder->SetText(FromUtf8(folder));
    if (inPage) {
      // Set Focus moves keyboard focus into the page; document.hasFocus() returning true confirms
      // it.
      second->mniViewSetFocus->Click();
      ASSERT_TRUE(WaitFor([&] { return RunScript(second, u"document.hasFocus()") == u"true"; }));
    } else {
      second->EdOutpFolder->SetFocus();
      ASSERT_TRUE(WaitFor([&] { return second->EdOutpFolder->Focused(); }));
    }
    // False if the key command could not run or reported failure.
    ASSERT_TRUE(PressOnTheKeyboard("ctrl+q"));
    EXPECT_TRUE(WaitFor([&] { return !second->Visible(); }));
    EXPECT_TRUE(first->Visible());
    EXPECT_FALSE(Application->Terminated());
    // The settings hold this pass's folder followed by CRLF, so Ctrl+Q saved before hiding.
    EXPECT_NE(ReadIni().find("OutpFolder=" + folder + "\r\n"), std::string::npos) << ReadIni();
    // The field still holds exactly the folder, so the keystroke acted as a shortcut and typed
    // nothing.
    EXPECT_EQ(second->EdOutpFolder->Text(), FromUtf8(folder)) << "nothing typed into the field";
  }
}

TEST_F(WindowMenuE2E, CtrlQPressedInTheFirstWindowsPageEndsTheProgramAfterSaving) {
  OwnApplication own(FromUtf8(Dir() + "/tarnwick"));
  TApplication& app = own.app;
  TEdgeBrowserMainForm* first = ShowFirstWindow(app);
  ASSERT_TRUE(WaitFor([&] { return first->tbGo->Enabled() && first->Caption() == u"Start"; }));
  first->Widget()->activateWindow();
  ASSERT_TRUE(WaitFor([&] { return first->Widget()->isActiveWindow(); }));
  first->EdOutpFolder->SetText(FromUtf8(Dir()));
  first->mniViewSetFocus->Click();
  ASSERT_TRUE(WaitFor([&] { return RunScript(first, u"document.hasFocus()") == u"true"; }));
  bool pressed = false;
  // The key press must happen inside the running loop, so it is queued with a zero delay. pressed
  // records whether the command succeeded.
  QTimer::singleShot(0, first->Widget(), [&pressed] { pressed = PressOnTheKeyboard("ctrl+q"); });
  EXPECT_LT(RunTheLoop(app), 10000);
  EXPECT_TRUE(pressed);
  EXPECT_TRUE(app.Terminated());
  EXPECT_FALSE(first->Visible());
  // The output folder was saved before the program ended.
  EXPECT_NE(ReadIni().find("OutpFolder=" + Dir() + "\r\n"), std::string::npos) << ReadIni();
  EXPECT_TRUE(own.dialogs->Records().empty());
}

}  // namespace
