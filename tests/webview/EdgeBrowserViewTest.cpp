// The control's view of its web view: the covered share of its area, the
// address it keeps across creations, the settings and environment that stay
// after a close, and the status-bar property's refusals.
#include <gtest/gtest.h>

#include "base/Exception.h"
#include "support/ScriptedRuntime.h"
#include "webview/CustomEdgeBrowser.h"

namespace {

// Each test hosts the control in window 7 with an 800 by 600 area. Create navigates, pumps once
// and returns the web view the runtime made last.
class EdgeBrowserViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser.SetHostWindow(7);
    browser.SetHostBounds(RECT{0, 0, 800, 600});
  }
  ScriptedWebView* Create(const String& uri = u"http://127.0.0.1/start") {
    browser.Navigate(uri);
    runtime.Pump();
    return runtime.LastWebView();
  }
  static RECT Rect(int32_t l, int32_t t, int32_t r, int32_t b) { return RECT{l, t, r, b}; }

  ScriptedRuntime runtime;
  TCustomEdgeBrowser browser;
};

// The sides are compared one at a time so a failure names the side that differs.
void ExpectRect(const RECT& got, const RECT& want) {
  EXPECT_EQ(got.left, want.left);
  EXPECT_EQ(got.top, want.top);
  EXPECT_EQ(got.right, want.right);
  EXPECT_EQ(got.bottom, want.bottom);
}

TEST_F(EdgeBrowserViewTest, SizeRatioScalesEachSideAndTruncates) {
  struct Row {
    double ratio;
    int32_t right, bottom;
  };
  const Row rows[] = {{0.5, 400, 300}, {0.7071, 565, 424}, {0.866, 692, 519}, {1.0, 800, 600}};
  ScriptedWebView* wv = Create();
  ASSERT_NE(wv, nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.ratio);
    browser.SetSizeRatio(row.ratio);
    EXPECT_EQ(browser.SizeRatio(), row.ratio);
    ExpectRect(wv->Bounds(), Rect(0, 0, row.right, row.bottom));
  }
}

// The bounds follow each host change at the set ratio, measured from the area's top-left corner.
// 1001 by 301 at 0.5 gives 500 by 150. The area from 10,20 to 110,220 is 100 by 200, which gives
// right 10+50 = 60 and bottom 20+100 = 120.
TEST_F(EdgeBrowserViewTest, SizeRatioFollowsResizesAndAnOffsetArea) {
  ScriptedWebView* wv = Create();
  browser.SetSizeRatio(0.5);
  browser.SetHostBounds(RECT{0, 0, 1001, 301});
  ExpectRect(wv->Bounds(), Rect(0, 0, 500, 150));
  browser.SetHostBounds(RECT{10, 20, 110, 220});
  ExpectRect(wv->Bounds(), Rect(10, 20, 60, 120));
}

// A ratio set while there is no controller is only stored. Each creation sets it back to 1.0 and
// sizes the web view to the whole area, while closing keeps the last ratio set.
TEST_F(EdgeBrowserViewTest, RatioWithoutControllerIsKeptThenEveryCreationResetsIt) {
  browser.SetSizeRatio(0.5);
  EXPECT_EQ(browser.SizeRatio(), 0.5);
  ScriptedWebView* first = Create();
  EXPECT_EQ(browser.SizeRatio(), 1.0);
  ExpectRect(first->Bounds(), Rect(0, 0, 800, 600));

  browser.SetSizeRatio(0.866);
  browser.CloseWebView();
  EXPECT_EQ(browser.SizeRatio(), 0.866);
  browser.CreateWebView();
  runtime.Pump();
  EXPECT_EQ(browser.SizeRatio(), 1.0);
  ExpectRect(runtime.LastWebView()->Bounds(), Rect(0, 0, 800, 600));
}

// Every later creation opens the address recorded by Navigate, not the page shown when the web
// view was closed. Only a new Navigate replaces it, even one made while no web view exists.
TEST_F(EdgeBrowserViewTest, RecordedAddressOpensAtEveryCreationUntilReplaced) {
  ScriptedWebView* first = Create(u"http://127.0.0.1/start");
  first->SetSource(u"http://127.0.0.1/shown-later");
  browser.CloseWebView();
  browser.CreateWebView();
  runtime.Pump();
  EXPECT_EQ(runtime.LastWebView()->Navigations(), std::vector<String>{u"http://127.0.0.1/start"})
      << "not the page shown before closing";

  browser.CloseWebView();
  browser.Navigate(u"http://127.0.0.1/typed");  // Go after Close WebView
  runtime.Pump();
  browser.CloseWebView();
  browser.CreateWebView();
  runtime.Pump();
  EXPECT_EQ(runtime.LastWebView()->Navigations(), std::vector<String>{u"http://127.0.0.1/typed"});
}

// Reinitialize reopens the page being shown; when that page is about:blank it opens the recorded
// address instead.
TEST_F(EdgeBrowserViewTest, ReinitializeKeepsTheRecordedAddressWhenThePageIsEmpty) {
  ScriptedWebView* first = Create(u"http://127.0.0.1/start");
  first->SetSource(u"about:blank");
  browser.ReinitializeWebView();
  runtime.Pump();
  EXPECT_EQ(runtime.LastWebView()->Navigations(), std::vector<String>{u"http://127.0.0.1/start"});
  runtime.LastWebView()->SetSource(u"http://127.0.0.1/now");
  browser.ReinitializeWebView();
  runtime.Pump();
  EXPECT_EQ(runtime.LastWebView()->Navigations(), std::vector<String>{u"http://127.0.0.1/now"});
}

// CloseWebView drops the controller and web view interfaces but keeps the settings and environment
// pointers. A failed creation keeps the old settings and clears the environment. A successful
// creation then replaces the settings.
TEST_F(EdgeBrowserViewTest, CloseKeepsSettingsAndEnvironmentUntilANewWebView) {
  Create();
  ICoreWebView2Settings* firstSettings = browser.SettingsInterface();
  ICoreWebView2Environment* firstEnvironment = browser.EnvironmentInterface();
  ASSERT_NE(firstSettings, nullptr);
  ASSERT_NE(firstEnvironment, nullptr);
  browser.CloseWebView();
  EXPECT_EQ(browser.ControllerInterface(), nullptr);
  EXPECT_EQ(browser.DefaultInterface(), nullptr);
  EXPECT_EQ(browser.SettingsInterface(), firstSettings);
  EXPECT_EQ(browser.EnvironmentInterface(), firstEnvironment);

  // A failed creation keeps the old settings too, but no environment.
  runtime.FailEnvironmentCreation(E_FAIL);
  browser.CreateWebView();
  runtime.Pump();
  EXPECT_EQ(browser.BrowserControlState(), TBrowserControlState::Failed);
  EXPECT_EQ(browser.SettingsInterface(), firstSettings);
  EXPECT_EQ(browser.EnvironmentInterface(), nullptr);

  runtime.SucceedCreation();
  browser.CreateWebView();
  runtime.Pump();
  ASSERT_NE(browser.SettingsInterface(), nullptr);
  // The old object may sit at the same address again: tell them apart by use.
  EXPECT_EQ(browser.SettingsInterface()->put_AreDevToolsEnabled(FALSE), S_OK);
  EXPECT_EQ(runtime.LastWebView()->Settings().AreDevToolsEnabled, FALSE);
}

// Before the first web view, the getter and the setter throw every time they are called. Once a
// web view exists, the setting reads true by default and writes go through to the web view. A
// refused read or write throws and leaves the stored value unchanged.
TEST_F(EdgeBrowserViewTest, StatusBarPropertyRaisesWithoutSettingsOrWhenRefused) {
  const char* message = "基礎とする WebView2 コントロールが初期化されていません";
  for (int i = 0; i < 2; ++i) {
    try {
      (void)browser.StatusBarEnabled();
      ADD_FAILURE() << "no exception before the first web view";
    } catch (const EEdgeError& e) {
      EXPECT_EQ(ToUtf8(e.Message()), message);
    }
    EXPECT_THROW(browser.SetStatusBarEnabled(false), EEdgeError);
  }
  ScriptedWebView* wv = Create();
  EXPECT_TRUE(browser.StatusBarEnabled());
  browser.SetStatusBarEnabled(false);
  EXPECT_FALSE(browser.StatusBarEnabled());
  EXPECT_EQ(wv->Settings().IsStatusBarEnabled, FALSE);

  wv->FailNext("get_IsStatusBarEnabled", E_FAIL);
  EXPECT_THROW((void)browser.StatusBarEnabled(), EEdgeError);
  wv->FailNext("put_IsStatusBarEnabled", E_FAIL);
  EXPECT_THROW(browser.SetStatusBarEnabled(true), EEdgeError);
  EXPECT_EQ(wv->Settings().IsStatusBarEnabled, FALSE);
}

// Before creation, BrowserVersionInfo reports the version installed in the set folder and the
// process ID is 0. After creation it reports the environment's version. Closing returns the
// process ID to 0.
TEST_F(EdgeBrowserViewTest, VersionBeforeAndAfterCreationAndProcessId) {
  runtime.SetAvailableVersion(u"102.0.1.2");
  runtime.SetBrowserVersion(u"102.0.5005.177");
  browser.SetBrowserExecutableFolder(u"/opt/engine");
  EXPECT_EQ(browser.BrowserVersionInfo(), u"102.0.1.2");
  ASSERT_FALSE(runtime.VersionQueries().empty());
  EXPECT_EQ(runtime.VersionQueries().back(), u"/opt/engine");
  EXPECT_EQ(browser.BrowserProcessID(), 0u);
  ScriptedWebView* wv = Create();
  EXPECT_EQ(browser.BrowserVersionInfo(), u"102.0.5005.177");
  wv->SetBrowserProcessId(4242);
  EXPECT_EQ(browser.BrowserProcessID(), 4242u);
  browser.CloseWebView();
  EXPECT_EQ(browser.BrowserProcessID(), 0u);
}

}  // namespace
