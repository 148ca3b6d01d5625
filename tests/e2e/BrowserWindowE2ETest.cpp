// The browser window on the real engine.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "E2EWindow.h"

namespace {
class BrowserWindowE2E : public EngineWindowTest {
 protected:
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
  EXPECT_EQ(RunScript(form, u"document.body.textContent"), u"\"start page\"");

  // Enter in the address field, as a key press on its widget.
  form->edtAddress->SetText(server.UrlW("/second"));
  QWidget* edit = form->edtAddress->Widget();
  ASSERT_NE(edit, nullptr);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(edit, &press);
  ASSERT_TRUE(WaitForCompletions(form, 2));
  EXPECT_EQ(server.RequestCount("/second"), 1);
  EXPECT_EQ(form->edtAddress->Text(), server.UrlW("/second"));
  EXPECT_FALSE(form->tbCancel->Enabled());
  ASSERT_TRUE(WaitFor([&] { return form->tbBack->Enabled(); }));

  int done = Completions(form);
  form->tbBack->Click();
  ASSERT_TRUE(WaitForCompletions(form, ++done));
  EXPECT_EQ(form->edtAddress->Text(), server.UrlW("/"));
  ASSERT_TRUE(WaitFor([&] { return form->tbForward->Enabled(); }));
  form->tbForward->Click();
  ASSERT_TRUE(WaitForCompletions(form, ++done));
  EXPECT_EQ(form->edtAddress->Text(), server.UrlW("/second"));

  form->tbReload->Click();
  ASSERT_TRUE(WaitFor([&] { return server.RequestCount("/second") >= 2; }));

  form->Close();
  EXPECT_FALSE(form->Visible());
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
  EXPECT_GT(Completions(form), before);
  EXPECT_EQ(server.RequestCount("/blocked"), 0);
}

TEST_F(BrowserWindowE2E, EveryHostNameResolvesToThisMachine) {
  TEdgeBrowserMainForm* form = OpenWindow("/");
  form->edtAddress->SetText(u"http://tarnwick-loopback.test:" + IntToStr(server.Port()) + u"/second");
  form->tbGo->Click();
  ASSERT_TRUE(WaitFor([&] { return server.RequestCount("/second") == 1; }));
  EXPECT_EQ(server.LastRequest("/second").Header("Host"), "tarnwick-loopback.test:" + std::to_string(server.Port()));
}

TEST_F(BrowserWindowE2E, BlockedFrameIsCancelledSilently) {
  server.ServeBytes("/frames",
                    "<html><body>outer<iframe id=f src='http://doubleclick.net:" + std::to_string(server.Port()) +
                        "/blocked'></iframe></body></html>",
                    "text/html");
  TEdgeBrowserMainForm* form = OpenWindow("/frames");
  Spin(1000);
  EXPECT_EQ(server.RequestCount("/blocked"), 0);
  EXPECT_EQ(form->edtAddress->Text(), server.UrlW("/frames"));
}
}  // namespace
