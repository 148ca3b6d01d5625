// The main window answering real pages on the engine: title, script dialogs,
// permissions, new windows and a page process killed by a signal (the crash
// address and image blocking are in ViewProcessSettingsE2ETest).
#include <QApplication>
#include <QWidget>
#include <csignal>

#include "E2EWindow.h"

namespace {

using Kind = ScriptedDialogs::Kind;

// Visible top-level windows with that title (the runtime's own popups among them).
int WindowsTitled(const QString& title) {
  // Counts instead of testing presence, so the popup test can see one window appear and then none.
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == title) ++n;
  return n;
}

class WindowAnswersE2E : public EngineWindowTest {
 protected:
  void SetUp() override {
    EngineWindowTest::SetUp();
    server.ServeBytes("/", "<html><head><title>Erste Seite</title></head><body>start</body></html>", "text/html");
    // The popup closes itself, so that no window of the runtime outlives the test.
    server.ServeBytes("/popup",
                      "<html><head><title>Popup</title></head><body>popup<script>"
                      "setTimeout(function(){ window.close(); }, 300);</script></body></html>",
                      "text/html");
  }

  // Serves a page whose script runs once it has loaded.
  void ServeScriptPage(const std::string& path, const std::string& script) {
    // The 50 ms delay runs the script after the page has loaded.
    server.ServeBytes(path,
                      "<html><head><title>waiting</title></head><body><script>setTimeout(function(){" + script +
                          "}, 50);</script></body></html>",
                      "text/html");
  }
  // The default timeout is 20 seconds.
  bool WaitForCaption(TEdgeBrowserMainForm* form, const String& caption, int timeoutMs = 20000) {
    return WaitFor([&] { return form->Caption() == caption; }, timeoutMs);
  }
};

TEST_F(WindowAnswersE2E, PageTitleBecomesTheCaption) {
  TEdgeBrowserMainForm* form = OpenWindow("/");
  ASSERT_TRUE(WaitForCaption(form, u"Erste Seite")) << ToUtf8(form->Caption());
  // Non-ASCII characters in the title must reach the caption unchanged.
  RunScript(form, u"document.title = 'Zweite «Seite»'");
  EXPECT_TRUE(WaitForCaption(form, u"Zweite «Seite»")) << ToUtf8(form->Caption());
}

TEST_F(WindowAnswersE2E, ScriptDialogsReachTheWindowsOwnBoxes) {
  ServeScriptPage("/dialogs",
                  "alert('A1'); var c = confirm('C1'); var p = prompt('P1', 'def');"
                  "document.title = 'done:' + c + ':' + p;");
  TEdgeBrowserMainForm* form = OpenWindow("/");
  ASSERT_NE(form->EdgeBrowser->SettingsInterface(), nullptr);
  // With the engine's own dialogs off, alert, confirm and prompt are shown through the window's
  // message and input boxes, which the scripted dialogs record.
  form->EdgeBrowser->SettingsInterface()->put_AreDefaultScriptDialogsEnabled(FALSE);
  const String page = server.UrlW("/dialogs");
  const String says = u"The page at '" + page + u"' says:\n\n";

  struct Row {
    int confirmAnswer;
    bool promptOk;
    const char16_t* typed;
    const char16_t* caption;
  };
  // A No to confirm makes c false, and a cancelled prompt returns null, shown as "null" in the
  // title. An OK with nothing typed returns "", so the title ends with a colon.
  const Row rows[] = {
      {IDYES, true, u"getippt", u"done:true:getippt"},
      {IDNO, false, u"", u"done:false:null"},
      {IDYES, true, u"", u"done:true:"},  // an empty field is still an answer
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.caption));
    // Clearing records each round makes the three dialogs of this navigation records 0 to 2.
    dialogs->ClearRecords();
    // Answers are queued in the order the page asks: OK for the alert, then the confirm answer,
    // then the prompt input.
    dialogs->QueueAnswer(IDOK);
    dialogs->QueueAnswer(row.confirmAnswer);
    dialogs->QueueInput(row.promptOk, row.typed);
    form->EdgeBrowser->Navigate(page);
    ASSERT_TRUE(WaitForCaption(form, row.caption)) << ToUtf8(form->Caption());
    const auto& records = dialogs->Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].kind, Kind::MessageBox);
    EXPECT_EQ(records[0].text, says + u"A1");
    EXPECT_EQ(records[0].caption, u"Script Dialog");
    // The flags are compared as raw values, and they differ between the alert and the confirm.
    EXPECT_EQ(records[0].flags, 0x30u);
    EXPECT_EQ(records[1].kind, Kind::MessageBox);
    EXPECT_EQ(records[1].text, says + u"C1");
    EXPECT_EQ(records[1].flags, 0x24u);
    EXPECT_EQ(records[2].kind, Kind::InputQuery);
    // The input box's caption differs in case from the message boxes' "Script Dialog".
    EXPECT_EQ(records[2].caption, u"Script dialog");
    EXPECT_EQ(records[2].text, says + u"P1");
    EXPECT_EQ(records[2].value, u"def");
  }
}

TEST_F(WindowAnswersE2E, PermissionQuestionAndThePagesAnswer) {
  ServeScriptPage("/notify", "Notification.requestPermission().then(function(p){ document.title = 'perm:' + p; });");
  TEdgeBrowserMainForm* form = OpenWindow("/");
  const String prefix = u"Do you want to grant permission for Notifications to the website at ";
  const String suffix = u"?\n\nThis request did not come from a user gesture.";
  struct Row {
    int answer;
    const char16_t* caption;
  };
  // Yes grants the permission and No denies it, and the page writes the result into its title.
  const Row rows[] = {{IDYES, u"perm:granted"}, {IDNO, u"perm:denied"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.caption));
    dialogs->ClearRecords();
    dialogs->QueueAnswer(row.answer);
    form->EdgeBrowser->Navigate(server.UrlW("/notify"));
    ASSERT_TRUE(WaitForCaption(form, row.caption)) << ToUtf8(form->Caption());
    ASSERT_EQ(dialogs->Records().size(), 1u);
    const auto& box = dialogs->Records()[0];
    EXPECT_EQ(box.caption, u"Permission Request");
    EXPECT_EQ(box.flags, 0x34u);
    EXPECT_TRUE(StartsStr(prefix, box.text)) << ToUtf8(box.text);
    EXPECT_TRUE(EndsStr(suffix, box.text)) << ToUtf8(box.text);
    // The question names the local test server's origin, with its port.
    EXPECT_NE(box.text.find(u"http://127.0.0.1:" + IntToStr(server.Port())), String::npos) << ToUtf8(box.text);
  }
}

TEST_F(WindowAnswersE2E, NewWindowIsAskedForAndRefusedOrOpened) {
  ServeScriptPage("/refused-opener", "window.open('/refused-popup'); document.title = 'asked';");
  ServeScriptPage("/opener", "window.open('/popup'); document.title = 'asked again';");
  TEdgeBrowserMainForm* form = OpenWindow("/");

  dialogs->QueueAnswer(mrNo);
  form->EdgeBrowser->Navigate(server.UrlW("/refused-opener"));
  ASSERT_TRUE(WaitForCaption(form, u"asked"));
  // One confirmation is asked for before the refused popup.
  ASSERT_EQ(dialogs->Count(Kind::MessageDlg), 1);
  EXPECT_EQ(dialogs->Last(Kind::MessageDlg)->text, u"Allow new window");
  EXPECT_EQ(dialogs->Last(Kind::MessageDlg)->dlgType, mtConfirmation);

  // The window allowed next loads after the refused one would have.
  dialogs->QueueAnswer(mrYes);
  form->EdgeBrowser->Navigate(server.UrlW("/opener"));
  ASSERT_TRUE(WaitForCaption(form, u"asked again"));
  EXPECT_EQ(dialogs->Count(Kind::MessageDlg), 2);
  // Only the allowed popup is ever requested from the server; the refused one never is.
  EXPECT_TRUE(WaitFor([&] { return server.RequestCount("/popup") == 1; })) << "the opened window loaded nothing";
  EXPECT_EQ(server.RequestCount("/refused-popup"), 0);
  // The page opened in a window of the runtime's own, which then closed itself.
  EXPECT_TRUE(WaitFor([&] { return WindowsTitled(QStringLiteral("Popup")) == 1; }, 10000));
  EXPECT_TRUE(WaitFor([&] { return WindowsTitled(QStringLiteral("Popup")) == 0; }, 10000));
}

TEST_F(WindowAnswersE2E, PageProcessKilledBySignalAndAnsweredNoStaysDead) {
  TEdgeBrowserMainForm* form = OpenWindow("/");
  const UINT pid = form->EdgeBrowser->BrowserProcessID();
  ASSERT_NE(pid, 0u);
  const int served = server.RequestCount("/");
  server.ServeBytes("/second", "<html><head><title>Zweite</title></head><body>second</body></html>", "text/html");
  // The interface pointer is kept so the test can show that No leaves the same web view in place.
  ICoreWebView2* dead = form->EdgeBrowser->DefaultInterface();
  dialogs->QueueAnswer(IDNO);
  // The engine's process is ended by a signal rather than through the crash address.
  ASSERT_EQ(kill(static_cast<pid_t>(pid), SIGKILL), 0);
  ASSERT_TRUE(WaitFor([&] { return dialogs->Count(Kind::MessageBox) >= 1; }, 30000));
  EXPECT_EQ(dialogs->Last(Kind::MessageBox)->text, u"Browser process exited unexpectedly. Recreate webview?");
  // No leaves the dead web view alone: no new one, and a page asked for next
  // arrives with no reload of the old one before it.
  EXPECT_EQ(form->EdgeBrowser->DefaultInterface(), dead);
  EXPECT_TRUE(form->EdgeBrowser->WebViewCreated());
  form->EdgeBrowser->Navigate(server.UrlW("/second"));
  ASSERT_TRUE(WaitFor([&] { return server.RequestCount("/second") == 1; }, 30000));
  // The count for "/" is unchanged, so the dead page was not loaded again before /second.
  EXPECT_EQ(server.RequestCount("/"), served);
  EXPECT_EQ(form->EdgeBrowser->DefaultInterface(), dead);
  EXPECT_EQ(dialogs->Count(Kind::MessageBox), 1);
  // The process that took the page up since is lost in turn: asked again.
  ASSERT_TRUE(WaitFor([&] { return RunScript(form, u"document.title") == u"\"Zweite\""; }));
  const UINT next = form->EdgeBrowser->BrowserProcessID();
  ASSERT_NE(next, 0u);
  dialogs->QueueAnswer(IDNO);
  ASSERT_EQ(kill(static_cast<pid_t>(next), SIGKILL), 0);
  // A second loss asks the same question again, so the count rises to 2.
  EXPECT_TRUE(WaitFor([&] { return dialogs->Count(Kind::MessageBox) == 2; }, 30000));
}

}  // namespace
