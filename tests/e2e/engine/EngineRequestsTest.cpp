// Requests a page puts to its host: resources, dialogs, windows,
// permissions, and the end of its process.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include "EngineFixture.h"
#include "base/Streams.h"
#include "support/ShownDialog.h"

// Image requests that the handler answers with a 403 never reach the server and the img reports an
// error, while a filtered request left unanswered still loads.
TEST_F(EngineTest, AnsweredImageRequestIsBlockedBeforeTheNetwork) {
  server.ServeBytes("/img.png", "not really a png", "image/png");
  server.ServeBytes("/style.css", "body { color: red }", "text/css");
  server.ServeBytes("/gallery",
                    "<title>G</title><link rel=stylesheet href='/style.css'>"
                    "<img src='/img.png' onerror=\"document.title='failed'\" onload=\"document.title='loaded'\">",
                    "text/html");
  // Records the context of every request the handler receives, answered or not.
  std::vector<COREWEBVIEW2_WEB_RESOURCE_CONTEXT> seen;
  EventRegistrationToken t;
  ASSERT_EQ(
      S_OK,
      webView->add_WebResourceRequested(
          Callback<ICoreWebView2WebResourceRequestedEventHandler>([&](ICoreWebView2*,
                                                                      ICoreWebView2WebResourceRequestedEventArgs* a) {
            COREWEBVIEW2_WEB_RESOURCE_CONTEXT ctx;
            a->get_ResourceContext(&ctx);
            seen.push_back(ctx);
            // Only image requests get a response; others return without one and go on to the
            // network, as the stylesheet's request count confirms.
            if (ctx != COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE) return S_OK;
            ComPtr<ICoreWebView2WebResourceResponse> response;
            // A 403 response with no content stream and empty headers; placing it on the args
            // answers the request instead of the network.
            EXPECT_EQ(S_OK, environment->CreateWebResourceResponse(nullptr, 403, u"Blocked", u"", &response));
            a->put_Response(response.Get());
            return S_OK;
          }).Get(),
          &t));
  ASSERT_EQ(S_OK, webView->AddWebResourceRequestedFilter(u"*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE));
  ASSERT_EQ(S_OK, webView->AddWebResourceRequestedFilter(u"*/style.*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL));

  NavigateAndWait(server.Url("/gallery"));
  // Waiting for either title means an image that wrongly loads fails the next check instead of
  // timing out.
  ASSERT_TRUE(WaitFor([&] { return Titled("failed") || Titled("loaded"); }));
  EXPECT_TRUE(Titled("failed"));
  EXPECT_EQ(0, server.RequestCount("/img.png"));
  EXPECT_EQ(1, server.RequestCount("/style.css")) << "an unanswered request goes on";
  // The document matched no filter; the stylesheet matched by its address.
  // (The page's icon, an image too, may or may not have been asked for yet.)
  auto count = [&](COREWEBVIEW2_WEB_RESOURCE_CONTEXT c) { return std::count(seen.begin(), seen.end(), c); };
  EXPECT_GE(count(COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE), 1);
  EXPECT_EQ(count(COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET), 1);
  EXPECT_EQ(count(COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT), 0);
  // Apart from images, the only request seen is the single stylesheet one, so no other context
  // reached the handler.
  EXPECT_EQ(seen.size(), static_cast<size_t>(count(COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE) + 1));

  // The first removal of the filter succeeds; a second removal of the same pair returns
  // HRESULT_FILE_NOT_FOUND because it no longer exists.
  ASSERT_EQ(S_OK, webView->RemoveWebResourceRequestedFilter(u"*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE));
  EXPECT_EQ(HRESULT_FILE_NOT_FOUND,
            webView->RemoveWebResourceRequestedFilter(u"*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE));
  log.clear();
  NavigateAndWait(server.Url("/gallery"));
  ASSERT_TRUE(WaitFor([&] { return Titled("failed") || Titled("loaded"); }));
  // The server's counts accumulate, so 1 means only this second load asked for the image.
  EXPECT_EQ(1, server.RequestCount("/img.png")) << "without its filter the image loads";
}

// With the engine's own dialogs off, each alert, confirm and prompt raises ScriptDialogOpening,
// and the handler's Accept and ResultText decide what the script receives.
TEST_F(EngineTest, ScriptDialogsArriveWhileDefaultDialogsAreOff) {
  server.ServeBytes("/dialogs", "<title>D</title>", "text/html");
  ComPtr<ICoreWebView2Settings> settings;
  ASSERT_EQ(S_OK, webView->get_Settings(&settings));
  BOOL on = FALSE;
  ASSERT_EQ(S_OK, settings->get_AreDefaultScriptDialogsEnabled(&on));
  EXPECT_TRUE(on);
  // On by default, as checked just above, and turned off here.
  ASSERT_EQ(S_OK, settings->put_AreDefaultScriptDialogsEnabled(FALSE));
  NavigateAndWait(server.Url("/dialogs"));  // the setting applies from the next navigation

  struct Seen {
    COREWEBVIEW2_SCRIPT_DIALOG_KIND kind;
    std::string uri, message, defaultText;
  };
  std::vector<Seen> seen;
  bool accept = false;
  String result;
  EventRegistrationToken t;
  ASSERT_EQ(S_OK,
            webView->add_ScriptDialogOpening(Callback<ICoreWebView2ScriptDialogOpeningEventHandler>(
                                                 [&](ICoreWebView2*, ICoreWebView2ScriptDialogOpeningEventArgs* a) {
                                                   // Each text getter's result is freed by TakeText, so
                                                   // p can take the next one.
                                                   Seen s;
                                                   a->get_Kind(&s.kind);
                                                   LPWSTR p = nullptr;
                                                   a->get_Uri(&p);
                                                   s.uri = TakeText(p);
                                                   a->get_Message(&p);
                                                   s.message = TakeText(p);
                                                   a->get_DefaultText(&p);
                                                   s.defaultText = TakeText(p);
                                                   seen.push_back(s);
                                                   // ResultText is set only when the case gives one,
                                                   // and Accept is called only when the case accepts; a
                                                   // dialog left unaccepted is answered as cancelled
                                                   // once the handler returns.
                                                   if (!result.empty()) a->put_ResultText(result.c_str());
                                                   if (accept) a->Accept();
                                                   return S_OK;
                                                 })
                                                 .Get(),
                                             &t));

  struct Case {
    const char* script;
    bool accept;
    String result;
    COREWEBVIEW2_SCRIPT_DIALOG_KIND kind;
    const char* message;
    const char* defaultText;
    // What Run returns: null for alert, true or false for confirm, and for prompt the result text
    // only when accepted, otherwise null.
    const char* json;
  } cases[] = {
      {"alert('A')", false, u"", COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT, "A", "", "null"},
      {"confirm('C?')", true, u"", COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM, "C?", "", "true"},
      {"confirm('C?')", false, u"", COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM, "C?", "", "false"},
      {"prompt('P?', 'given')", true, u"typed", COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT, "P?", "given", "\"typed\""},
      {"prompt('P?', 'given')", false, u"typed", COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT, "P?", "given", "null"},
  };
  for (const auto& c : cases) {
    seen.clear();
    accept = c.accept;
    result = c.result;
    // The dialog blocks the script until the handler has answered, so seen is filled by the time
    // Run returns.
    EXPECT_EQ(c.json, Run(c.script)) << c.script;
    ASSERT_EQ(1u, seen.size()) << c.script;
    EXPECT_EQ(c.kind, seen[0].kind) << c.script;
    EXPECT_EQ(c.message, seen[0].message) << c.script;
    EXPECT_EQ(c.defaultText, seen[0].defaultText) << c.script;
    // The dialog's uri is the address of the page that opened it.
    EXPECT_EQ(server.Url("/dialogs"), seen[0].uri) << c.script;
  }
}

// With its own dialogs on, the engine shows a page's text as the page gave it,
// "&" included, and a line far wider than the screen leaves the dialog and
// its buttons on the screen.
TEST_F(EngineTest, DefaultScriptDialogsShowThePageTextAsItIsOnTheScreen) {
  server.ServeBytes("/own-dialogs", "<title>D</title>", "text/html");
  NavigateAndWait(server.Url("/own-dialogs"));
  // Must equal the text the script builds: "mb=1&name=" followed by "a&b" 1000 times, 10 + 3000 =
  // 3010 characters in all.
  const QString message = QStringLiteral("mb=1&name=") + QStringLiteral("a&b").repeated(1000);
  const std::string script = "'mb=1&name=' + 'a&b'.repeat(1000)";
  // clang-format off
  struct Case {
    std::string call;
    bool ok;
    const char* json;
  } cases[] = {
      {"alert(" + script + ")", true, "null"},
      {"confirm(" + script + ")", true, "true"},
      {"confirm(" + script + ")", false, "false"},
      {"prompt(" + script + ", 'x&y')", true, "\"x&y typed\""},
      {"prompt(" + script + ", 'x&y')", false, "null"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The trace names the call by its first 8 characters, for example "confirm(" followed by " OK"
    // or " Cancel".
    SCOPED_TRACE(c.call.substr(0, 8) + (c.ok ? " OK" : " Cancel"));
    ShownDialog shown;
    QString title;
    // The timer polls every 10 ms while Run pumps the event loop, because the script waits on the
    // engine's modal dialog; it acts on the first visible modal QDialog and then stops.
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      watch.stop();
      // The dialog's text, title and placement are read before it is answered, while it is still
      // shown.
      shown = ShownDialog::Of(dialog);
      title = dialog->windowTitle();
      // A prompt's line edit gets " typed" added to its default text, which is why the accepted
      // prompt returns "x&y typed".
      if (auto* edit = dialog->findChild<QLineEdit*>()) edit->setText(edit->text() + QStringLiteral(" typed"));
      // Cancel rejects; a message box is accepted by clicking its OK button, any other dialog by
      // accept().
      if (!c.ok) return dialog->reject();
      if (auto* box = qobject_cast<QMessageBox*>(dialog)) return box->button(QMessageBox::Ok)->click();
      dialog->accept();
    });
    watch.start();
    EXPECT_EQ(c.json, Run(c.call));
    EXPECT_EQ(shown.text.toStdString(), message.toStdString());
    // The window title must end with the page's address.
    EXPECT_TRUE(title.endsWith(QString::fromStdString(server.Url("/own-dialogs")))) << title.toStdString();
    EXPECT_TRUE(shown.OnScreen()) << shown.Where();
  }
}

// Handling a new-window request refuses the window, while leaving it unhandled lets the engine
// open a top-level window of its own.
TEST_F(EngineTest, NewWindowRequestIsRefusedWhenHandled) {
  server.ServeBytes("/opener", "<title>O</title>", "text/html");
  server.ServeBytes("/popup", "<title>Popup</title>", "text/html");
  server.ServeBytes("/refused", "<title>Refused</title>", "text/html");
  NavigateAndWait(server.Url("/opener"));
  std::vector<std::string> uris;
  bool refuse = true;
  EventRegistrationToken t;
  ASSERT_EQ(S_OK, webView->add_NewWindowRequested(Callback<ICoreWebView2NewWindowRequestedEventHandler>(
                                                      [&](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* a) {
                                                        LPWSTR p = nullptr;
                                                        a->get_Uri(&p);
                                                        uris.push_back(TakeText(p));
                                                        // Setting Handled without supplying a window refuses
                                                        // it, so /refused is never loaded.
                                                        if (refuse) a->put_Handled(TRUE);
                                                        return S_OK;
                                                      })
                                                      .Get(),
                                                  &t));

  // The trailing 0 makes the script's result a number rather than whatever window.open returns;
  // the event has already fired when Run returns, so uris holds one entry.
  Run("window.open('/refused'); 0");
  ASSERT_EQ(1u, uris.size());
  EXPECT_EQ(server.Url("/refused"), uris[0]);

  // Left to the default, the page opens in a window of the engine's own; it
  // loads after the refused one would have.
  refuse = false;
  Run("window.open('/popup'); 0");
  // Waits for the popup's request; the zero count for /refused shows that the refused open never
  // loaded.
  ASSERT_TRUE(WaitFor([&] { return server.RequestCount("/popup") == 1; }));
  EXPECT_EQ(0, server.RequestCount("/refused"));
  EXPECT_EQ(2u, uris.size());
  QWidget* popup = nullptr;
  // The popup is taken as the visible top-level widget other than the host; if there are several,
  // the last one in the list is used.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != host_ && w->isVisible()) popup = w;
  ASSERT_NE(nullptr, popup) << "a window of the engine's own";
  EXPECT_TRUE(WaitFor([&] { return popup->windowTitle() == "Popup"; }));
}

// A geolocation request raises PermissionRequested with the page's address, and the state the
// handler sets decides whether the page's callback reports a refusal.
TEST_F(EngineTest, GeolocationAsksTheHostAndThePageSeesTheAnswer) {
  server.ServeBytes("/geo", "<title>Geo</title>", "text/html");
  NavigateAndWait(server.Url("/geo"));
  std::vector<COREWEBVIEW2_PERMISSION_KIND> kinds;
  std::vector<std::string> uris;
  // Starts at deny and is switched to allow for the second request; the handler reads it at each
  // event.
  COREWEBVIEW2_PERMISSION_STATE answer = COREWEBVIEW2_PERMISSION_STATE_DENY;
  EventRegistrationToken t;
  ASSERT_EQ(S_OK,
            webView->add_PermissionRequested(Callback<ICoreWebView2PermissionRequestedEventHandler>(
                                                 [&](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* a) {
                                                   COREWEBVIEW2_PERMISSION_KIND k;
                                                   a->get_PermissionKind(&k);
                                                   kinds.push_back(k);
                                                   LPWSTR p = nullptr;
                                                   a->get_Uri(&p);
                                                   uris.push_back(TakeText(p));
                                                   BOOL user = TRUE;
                                                   a->get_IsUserInitiated(&user);
                                                   // Nothing was pressed on the view, so neither
                                                   // request may be reported as user-initiated.
                                                   EXPECT_FALSE(user) << "no press on the view";
                                                   a->put_State(answer);
                                                   return S_OK;
                                                 })
                                                 .Get(),
                                             &t));
  // The script sets window.geo to 'waiting', then the callbacks set 'position' or 'error ' plus
  // the error code; the 1500 ms timeout bounds the wait for a position.
  const char* ask =
      "window.geo = 'waiting'; navigator.geolocation.getCurrentPosition("
      "function(){ window.geo = 'position'; }, function(e){ window.geo = 'error ' + e.code; }, {timeout: 1500}); 0";

  Run(ask);
  // Polls with further Run calls until a callback has replaced 'waiting'; JSON results keep their
  // quotes.
  ASSERT_TRUE(WaitFor([&] { return Run("window.geo") != "\"waiting\""; }));
  // The denied state reaches the page as error code 1, the permission-denied code.
  EXPECT_EQ("\"error 1\"", Run("window.geo")) << "denied";
  ASSERT_EQ(1u, kinds.size());
  EXPECT_EQ(COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION, kinds[0]);
  // find returning 0 means the request's address starts with the server's base address.
  EXPECT_EQ(0u, uris[0].find(server.Url("")));

  answer = COREWEBVIEW2_PERMISSION_STATE_ALLOW;
  Run(ask);
  ASSERT_TRUE(WaitFor([&] { return Run("window.geo") != "\"waiting\""; }));
  // Granted: a position, or a timeout without a position source, but no refusal.
  EXPECT_NE("\"error 1\"", Run("window.geo"));
  // The second getCurrentPosition raised its own event, so two requests were seen in all.
  EXPECT_EQ(2u, kinds.size());
}

// The crash address ends the engine's process, which raises one ProcessFailed and a failed
// completion; a later Reload restores the page.
TEST_F(EngineTest, CrashAddressEndsThePageProcessAndReloadRecovers) {
  server.ServeBytes("/alive", "<title>Alive</title>", "text/html");
  NavigateAndWait(server.Url("/alive"));
  UINT pid = 0;
  ASSERT_EQ(S_OK, webView->get_BrowserProcessId(&pid));
  // A live web view reports a nonzero process id.
  EXPECT_NE(0u, pid);
  std::vector<COREWEBVIEW2_PROCESS_FAILED_KIND> failures;
  EventRegistrationToken t;
  ASSERT_EQ(S_OK, webView->add_ProcessFailed(
                      Callback<ICoreWebView2ProcessFailedEventHandler>([&](ICoreWebView2*,
                                                                           ICoreWebView2ProcessFailedEventArgs* a) {
                        COREWEBVIEW2_PROCESS_FAILED_KIND k;
                        a->get_ProcessFailedKind(&k);
                        failures.push_back(k);
                        return S_OK;
                      }).Get(),
                      &t));
  // The other crash address is refused outright with E_ACCESSDENIED before anything navigates.
  EXPECT_EQ(E_ACCESSDENIED, webView->Navigate(u"chrome://gpucrash"));
  log.clear();
  // The failure is reported as the browser-process-exited kind, and the navigation to the crash
  // address completes with a false flag.
  ASSERT_EQ(S_OK, webView->Navigate(u"edge://crash"));
  ASSERT_TRUE(WaitFor([&] { return !failures.empty(); }));
  EXPECT_EQ(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED, failures[0]);
  ASSERT_TRUE(WaitFor([&] { return Count("completed") == 1; }));
  EXPECT_EQ("edge://crash", log[IndexOf("starting")].uri);
  EXPECT_FALSE(log[IndexOf("completed")].flag);

  log.clear();
  // Reload after the failure succeeds and shows the earlier page, titled Alive, while failures
  // stays at one entry.
  ASSERT_EQ(S_OK, webView->Reload());
  ASSERT_TRUE(WaitFor([&] { return Count("completed") == 1; }));
  EXPECT_TRUE(log[IndexOf("completed")].flag);
  EXPECT_EQ("\"Alive\"", Run("document.title"));
  EXPECT_EQ(1u, failures.size());
}
