// The browser window on the real engine.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "E2EWindow.h"
#include "ViewClick.h"

namespace {
class BrowserWindowE2E : public EngineWindowTest {
 protected:
  // The base class is set up first, then three pages are served. The page at /blocked must stay
  // unrequested in every test that navigates to it.
  void SetUp() override {
    EngineWindowTest::SetUp();
    server.ServeBytes("/", "<html><head><title>Start</title></head><body>start page</body></html>", "text/html");
    server.ServeBytes("/second", "<html><head><title>Second</title></head><body>second page</body></html>",
                      "text/html");
    server.ServeBytes("/blocked", "<html><body>must never be served</body></html>", "text/html");
  }
};

TEST_F(BrowserWindowE2E, StartsFromTheSettingsNavigatesAndSavesOnClose) {
  TEdgeBrowserMainForm* form = OpenWindow("/");
  EXPECT_EQ(server.RequestCount("/"), 1);
  EXPECT_EQ(form->edtAddress->Text(), server.UrlW("/"));
  EXPECT_TRUE(form->tbGo->Enabled());
  EXPECT_TRUE(form->edtAddress->Enabled());
  // RunScript returns the script's value in quoted form, hence the quotes around the text.
  EXPECT_EQ(RunScript(form, u"document.body.textContent"), u"\"start page\"");

  // Enter in the address field, as a key press on its widget.
  form->edtAddress->SetText(server.UrlW("/second"));
  QWidget* edit = form->edtAddress->Widget();
  ASSERT_NE(edit, nullptr);
  // The key press goes to the edit widget through Qt's event path, as a user's Enter would.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(edit, &press);
  // Two completions in all: the start page and /second.
  ASSERT_TRUE(WaitForCompletions(form, 2));
  EXPECT_EQ(server.RequestCount("/second"), 1);
  EXPECT_EQ(form->edtAddress->Text(), server.UrlW("/second"));
  EXPECT_FALSE(form->tbCancel->Enabled());
  // The Back button's state is polled because it may enable after the completion is counted.
  ASSERT_TRUE(WaitFor([&] { return form->tbBack->Enabled(); }));

  // Each Back or Forward adds exactly one completion, so done counts up by one each time.
  int done = Completions(form);
  form->tbBack->Click();
  ASSERT_TRUE(WaitForCompletions(form, ++done));
  EXPECT_EQ(form->edtAddress->Text(), server.UrlW("/"));
  ASSERT_TRUE(WaitFor([&] { return form->tbForward->Enabled(); }));
  form->tbForward->Click();
  ASSERT_TRUE(WaitForCompletions(form, ++done));
  EXPECT_EQ(form->edtAddress->Text(), server.UrlW("/second"));

  form->tbReload->Click();
  // The reload is seen at the server because /second must be requested a second time.
  ASSERT_TRUE(WaitFor([&] { return server.RequestCount("/second") >= 2; }));

  form->Close();
  EXPECT_FALSE(form->Visible());
  // On close the settings file holds the last address, an empty OutpFolder and ChkSize=800, in
  // this order and with CRLF line ends.
  EXPECT_EQ(ReadIni(), "[Parm1]\r\nUrlStr=" + server.Url("/second") + "\r\nOutpFolder=\r\nChkSize=800\r\n\r\n");
}

TEST_F(BrowserWindowE2E, BlockedHostGetsTheBlockedPageAndNoRequest) {
  TEdgeBrowserMainForm* form = OpenWindow("/");
  const int before = Completions(form);
  // Every host resolves to this machine, so a request would reach our server.
  const String blocked = u"http://ads.doubleclick.net:" + IntToStr(server.Port()) + u"/blocked";
  form->edtAddress->SetText(blocked);
  form->tbGo->Click();
  ASSERT_TRUE(WaitFor([&] {
    return RunScript(form, u"document.body ? document.body.innerHTML : ''").find(u"Domain Blocked") != String::npos;
  }));
  EXPECT_NE(RunScript(form, u"document.body.innerHTML").find(u"You've attempted to navigate"), String::npos);
  // A completion is counted for the blocked page even though the server saw no request.
  EXPECT_GT(Completions(form), before);
  EXPECT_EQ(server.RequestCount("/blocked"), 0);
}

// Every road to the blocked page, on the real engine: the field ends with the
// refused address (never the page's own data address), and so do the settings.
TEST_F(BrowserWindowE2E, BlockedPageKeepsTheRefusedAddressOnEveryRoad) {
  // Each road uses its own path, so the server's count per path shows whether any of them got
  // through.
  const std::string port = std::to_string(server.Port());
  const String go = u"http://ads.doubleclick.net:" + IntToStr(server.Port()) + u"/blocked";
  const String second = u"http://doubleclick.net:" + IntToStr(server.Port()) + u"/blocked2";
  const std::string linked = "http://x.googlesyndication.com:" + port + "/blocked3";
  const std::string scripted = "http://googlesyndication.com:" + port + "/blocked4";
  // Fixed positioning stretches the link over the whole viewport, so a click at any point inside
  // lands on it.
  server.ServeBytes("/links",
                    "<html><body><a href='" + linked +
                        "' style='display:block;position:fixed;left:0;top:0;width:100%;height:100%'>blocked "
                        "link</a></body></html>",
                    "text/html");
  TEdgeBrowserMainForm* form = OpenWindow("/");
  std::vector<String> shown;
  // Every value the field takes is recorded, so that no data: address ever shown slips past the
  // final check.
  form->edtAddress->OnChange = [&](TObject*) { shown.push_back(form->edtAddress->Text()); };
  auto blockedPageOnShow = [&] {
    return RunScript(form, u"document.body ? document.body.innerHTML : ''").find(u"Domain Blocked") != String::npos;
  };
  // The field once the step's navigations have completed (a refused one and
  // the blocked page's own count one each), so a late change would show.
  int steps = Completions(form);
  auto settledField = [&](int navigations) {
    steps += navigations;
    EXPECT_TRUE(WaitForCompletions(form, steps));
    return form->edtAddress->Text();
  };
  // A new page takes no click before it has painted.
  auto painted = [&] {
    return RunScript(form, u"performance.getEntriesByType('paint').some(e => e.name == 'first-contentful-paint')") ==
           u"true";
  };

  form->edtAddress->SetText(go);
  form->tbGo->Click();
  ASSERT_TRUE(WaitFor(blockedPageOnShow));
  // Two completions: the refused navigation and the blocked page itself.
  EXPECT_EQ(settledField(2), go) << "Go on a blocked host";

  form->edtAddress->SetText(second);
  form->tbGo->Click();
  EXPECT_EQ(settledField(2), second) << "a second blocked address while the blocked page is on show";

  // A real click on a blocked link.
  form->EdgeBrowser->Navigate(server.UrlW("/links"));
  // The wait requires both the new address and the blocked page gone, so a stale field cannot
  // pass.
  ASSERT_TRUE(WaitFor([&] { return form->edtAddress->Text() == server.UrlW("/links") && !blockedPageOnShow(); }));
  settledField(1);
  ASSERT_TRUE(WaitFor(painted));
  // The click goes to the view widget itself, so it travels the real mouse path.
  auto* view = form->EdgeBrowser->Widget()->findChild<QWebEngineView*>();
  ASSERT_NE(view, nullptr);
  ClickOnView(view, QPointF(100, 100));
  ASSERT_TRUE(WaitFor(blockedPageOnShow));
  EXPECT_EQ(settledField(2), FromUtf8(linked)) << "a blocked link clicked";
  EXPECT_NE(RunScript(form, u"document.body.innerHTML").find(u"You've attempted"), String::npos);

  form->EdgeBrowser->Navigate(server.UrlW("/second"));
  ASSERT_TRUE(WaitFor([&] { return form->edtAddress->Text() == server.UrlW("/second") && !blockedPageOnShow(); }));
  settledField(1);
  // Past the second after the click in which a navigation still counts as the user's.
  Spin(1100);
  // The trailing "; 0" makes the script's result 0 instead of the assigned address.
  RunScript(form, FromUtf8("location.href = '" + scripted + "'; 0"));
  ASSERT_TRUE(WaitFor(blockedPageOnShow));
  EXPECT_EQ(settledField(2), FromUtf8(scripted)) << "a blocked address opened by script";
  // The script-opened road shows different wording ("That domain") than the clicked link's
  // ("You've attempted").
  EXPECT_NE(RunScript(form, u"document.body.innerHTML").find(u"That domain"), String::npos);

  // Back, over the second page, to the blocked link's page.
  form->EdgeBrowser->Navigate(server.UrlW("/"));
  ASSERT_TRUE(WaitFor([&] { return form->edtAddress->Text() == server.UrlW("/") && !blockedPageOnShow(); }));
  settledField(1);
  ASSERT_TRUE(WaitFor([&] { return form->tbBack->Enabled(); }));
  form->tbBack->Click();
  ASSERT_TRUE(WaitFor(blockedPageOnShow));
  EXPECT_EQ(settledField(1), FromUtf8(scripted)) << "Back to an earlier blocked page";

  // No step may have put the blocked page's own data: address into the field.
  for (const String& text : shown) EXPECT_FALSE(StartsStr(u"data:", text)) << ToUtf8(text);
  form->Close();
  // The settings keep the last refused address, and neither /blocked nor /blocked3 was ever
  // requested.
  EXPECT_NE(ReadIni().find("UrlStr=" + scripted + "\r\n"), std::string::npos) << ReadIni();
  EXPECT_EQ(server.RequestCount("/blocked"), 0);
  EXPECT_EQ(server.RequestCount("/blocked3"), 0);
}

TEST_F(BrowserWindowE2E, EveryHostNameResolvesToThisMachine) {
  TEdgeBrowserMainForm* form = OpenWindow("/");
  // The .test name exists only through the local resolution, so a request that reaches /second
  // shows it was resolved.
  form->edtAddress->SetText(u"http://tarnwick-loopback.test:" + IntToStr(server.Port()) + u"/second");
  form->tbGo->Click();
  ASSERT_TRUE(WaitFor([&] { return server.RequestCount("/second") == 1; }));
  // The Host header keeps the typed name and port, not the loopback address.
  EXPECT_EQ(server.LastRequest("/second").Header("Host"), "tarnwick-loopback.test:" + std::to_string(server.Port()));
}

TEST_F(BrowserWindowE2E, BlockedFrameIsCancelledSilently) {
  server.ServeBytes("/frames",
                    "<html><body>outer<iframe id=f src='http://doubleclick.net:" + std::to_string(server.Port()) +
                        "/blocked'></iframe><iframe id=g src='/allowed'></iframe></body></html>",
                    "text/html");
  server.ServeBytes("/allowed", "<html><body>allowed</body></html>", "text/html");
  // The outer page holds a blocked iframe followed by an allowed one.
  TEdgeBrowserMainForm* form = OpenWindow("/frames");
  // The frame after the blocked one shows the frames were asked for.
  ASSERT_TRUE(WaitFor([&] { return server.RequestCount("/allowed") == 1; }));
  EXPECT_EQ(server.RequestCount("/blocked"), 0);
  // A blocked frame leaves the address field on the outer page.
  EXPECT_EQ(form->edtAddress->Text(), server.UrlW("/frames"));
}
}  // namespace
