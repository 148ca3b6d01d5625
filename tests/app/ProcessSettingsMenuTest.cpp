// The Process and Settings menus on the scripted runtime: their items, the
// process box, the crash address, and each switch's box, flags and paths
// without a web view.
#include <gtest/gtest.h>

#include <QAction>

#include "app/MainFormComponents.h"
#include "support/AppFixture.h"

namespace {

using Kind = ScriptedDialogs::Kind;

class ProcessSettingsMenuTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Each test starts with a settings file that holds a known start address, so later navigations
    // can be told apart from it.
    WriteIni("[Parm1]\r\nUrlStr=http://127.0.0.1:9/start\r\n");
  }
  // The one box the click showed, or a record with the kind Error and the
  // text "<none>" when it showed none.
  ScriptedDialogs::Record ClickForBox(TMenuItem* item) {
    dialogs->ClearRecords();
    item->Click();
    // More than one box fails the test, but the last record is still returned.
    EXPECT_LE(dialogs->Records().size(), 1u);
    if (!dialogs->Records().empty()) return dialogs->Records().back();
    // The sentinel lets callers compare the text directly. A real error box can be told apart from
    // it only by its text.
    ScriptedDialogs::Record none;
    none.kind = Kind::Error;
    none.text = u"<none>";
    return none;
  }
};

TEST_F(ProcessSettingsMenuTest, ItemsCaptionsAndSubmenu) {
  // Created without waiting for the web view, because the menu structure does not depend on it.
  TEdgeBrowserMainForm* form = NewWindow(false);
  struct Row {
    TMenuItem* parent;
    int index;
    TMenuItem* item;
    const char16_t* name;
    const char16_t* caption;
    bool handler;
  };
  const Row rows[] = {
      {form->mniProcess, 0, form->mniProcessBrowserInfo, u"mniProcessBrowserInfo", u"Browser Process Info", true},
      {form->mniProcess, 1, form->mniProcessCrashBrowser, u"mniProcessCrashBrowser", u"Crash Browser Process", true},
      {form->mniSettings, 0, form->mniSettingsToggleFullscreen, u"mniSettingsToggleFullscreen",
       u"Toggle Fullscreen allowed", true},
      {form->mniSettings, 1, form->mniSettingsToggleStatusBar, u"mniSettingsToggleStatusBar",
       u"Toggle Status Bar enabled", true},
      {form->mniSettings, 2, form->mniSettingsToggleDevTools, u"mniSettingsToggleDevTools", u"Toggle Dev Tools enabled",
       true},
      {form->mniSettings, 3, form->mniSettingsToggleBlockImages, u"mniSettingsToggleBlockImages",
       u"Toggle Block images", true},
      {form->mniSettings, 4, form->mniSettingsJavaScriptDialogs, u"mniSettingsJavaScriptDialogs", u"JavaScript Dialogs",
       false},
      {form->mniSettingsJavaScriptDialogs, 0, form->mniSettingsJavaScriptDialogsDefault,
       u"mniSettingsJavaScriptDialogsDefault", u"Use Default Script Dialogs", true},
      {form->mniSettingsJavaScriptDialogs, 1, form->mniSettingsJavaScriptDialogsCustom,
       u"mniSettingsJavaScriptDialogsCustom", u"Use Custom Script Dialogs", true},
  };
  // The exact counts ensure that no extra items exist beyond the rows checked below.
  EXPECT_EQ(form->mniProcess->Count(), 2);
  EXPECT_EQ(form->mniSettings->Count(), 5);
  EXPECT_EQ(form->mniSettingsJavaScriptDialogs->Count(), 2);
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.name));
    ASSERT_NE(row.item, nullptr);
    EXPECT_EQ(row.parent->Items(row.index), row.item);
    EXPECT_EQ(row.item->Name(), row.name);
    EXPECT_EQ(row.item->Caption(), row.caption);
    EXPECT_EQ(row.item->ShortCut(), 0);
    EXPECT_FALSE(row.item->Checked());
    // Only the submenu entry has no click handler; every leaf item has one.
    EXPECT_EQ(static_cast<bool>(row.item->OnClick), row.handler);
  }
}

TEST_F(ProcessSettingsMenuTest, BrowserProcessInfoBox) {
  TEdgeBrowserMainForm* form = NewWindow(false);
  // Before the web view exists, the reported process ID is 0.
  auto box = ClickForBox(form->mniProcessBrowserInfo);
  EXPECT_EQ(box.kind, Kind::MessageBox);
  EXPECT_EQ(box.text, u"Process ID: 0\n");
  EXPECT_EQ(box.caption, u"Process Info");
  EXPECT_EQ(box.flags, UINT(MB_ICONINFORMATION));
  runtime.Pump();
  // 4000000000 is above 2147483647. The expected text shows that the ID is formatted as unsigned.
  WebViewOf(form)->SetBrowserProcessId(4000000000u);  // beyond 32-bit signed
  EXPECT_EQ(ClickForBox(form->mniProcessBrowserInfo).text, u"Process ID: 4000000000\n");
  form->mniWindowCloseWebView->Click();
  // Once the web view is closed, the process ID reads as 0 again.
  EXPECT_EQ(ClickForBox(form->mniProcessBrowserInfo).text, u"Process ID: 0\n");
}

TEST_F(ProcessSettingsMenuTest, CrashBrowserProcessNavigatesToTheCrashAddress) {
  TEdgeBrowserMainForm* form = NewWindow();
  form->mniProcessCrashBrowser->Click();
  // The crash item only navigates. The question that follows is not shown at the moment of the
  // click.
  EXPECT_EQ(WebViewOf(form)->Navigations().back(), u"edge://crash");
  EXPECT_TRUE(dialogs->Records().empty());
  // The question that follows and its answers: WebViewRequestsTest's table;
  // the real crash answered Yes: ViewProcessSettingsE2ETest.
}

TEST_F(ProcessSettingsMenuTest, CrashWhileTheFirstWebViewIsCreatedGoesThereInsteadOfTheStart) {
  TEdgeBrowserMainForm* form = NewWindow(false);
  form->mniProcessCrashBrowser->Click();
  // Clicking while the first web view is still being created must not start a second creation.
  EXPECT_EQ(runtime.EnvironmentRequests().size(), 1u) << "no second creation";
  runtime.Pump();
  // After creation, the only navigation is the crash address; the start address from the settings
  // file is never visited.
  EXPECT_EQ(WebViewOf(form)->Navigations(), std::vector<String>{u"edge://crash"});
}

TEST_F(ProcessSettingsMenuTest, WindowSwitchesFirstAndSecondToggleInANewWindow) {
  TEdgeBrowserMainForm* form = NewWindow(false);
  struct Row {
    TMenuItem* item;
    const char16_t* first;
    const char16_t* second;
  };
  const Row rows[] = {
      {form->mniSettingsToggleFullscreen, u"Full screen is now disallowed.", u"Full screen is now allowed."},
      {form->mniSettingsToggleBlockImages, u"Image blocking has been enabled.", u"Image blocking has been disabled."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.first));
    // The two clicks cover both directions of each switch. The fullscreen switch starts allowed
    // and the image switch starts off, so the first click disallows fullscreen and enables image
    // blocking.
    for (const char16_t* text : {row.first, row.second}) {
      auto box = ClickForBox(row.item);
      EXPECT_EQ(box.kind, Kind::MessageBox);
      EXPECT_EQ(box.text, text);
      EXPECT_EQ(box.caption, u"Settings change");
      EXPECT_EQ(box.flags, UINT(MB_ICONINFORMATION));
    }
  }
  // After two clicks each switch is back at its starting value. One more click flips it again.
  EXPECT_TRUE(form->FFullScreenAllowed);
  EXPECT_FALSE(form->FBlockImages);
  form->mniSettingsToggleFullscreen->Click();
  form->mniSettingsToggleBlockImages->Click();
  EXPECT_FALSE(form->FFullScreenAllowed);
  EXPECT_TRUE(form->FBlockImages);
  // Each window has its own pair.
  TEdgeBrowserMainForm* other = NewWindow(false);
  EXPECT_TRUE(other->FFullScreenAllowed);
  EXPECT_FALSE(other->FBlockImages);
  // Image blocking is not written to the settings file.
  EXPECT_EQ(ReadIni().find("Block"), std::string::npos);
}

TEST_F(ProcessSettingsMenuTest, BlockImagesRefusesImageRequestsOnlyWhileOn) {
  TEdgeBrowserMainForm* form = NewWindow();
  ScriptedWebView* wv = WebViewOf(form);
  // A present response means the request was answered by the window instead of being passed on.
  // Here the request passes, and it is refused only between the two clicks.
  EXPECT_FALSE(wv->RaiseWebResourceRequested(u"http://127.0.0.1:9/a.png", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE)
                   .response.has_value());
  form->mniSettingsToggleBlockImages->Click();
  EXPECT_TRUE(wv->RaiseWebResourceRequested(u"http://127.0.0.1:9/a.png", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE)
                  .response.has_value());
  form->mniSettingsToggleBlockImages->Click();
  EXPECT_FALSE(wv->RaiseWebResourceRequested(u"http://127.0.0.1:9/a.png", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE)
                   .response.has_value());
}

TEST_F(ProcessSettingsMenuTest, StatusBarBeforeTheFirstWebViewShowsTheErrorBoxEveryTime) {
  TEdgeBrowserMainForm* form = NewWindow(false);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    dialogs->ClearRecords();
    // As from the menu: the exception goes to the application's error box.
    form->mniSettingsToggleStatusBar->Action()->trigger();
    ASSERT_EQ(dialogs->Records().size(), 1u);
    EXPECT_EQ(dialogs->Records()[0].kind, Kind::Error);
    // The same error appears on every attempt, because nothing is remembered between failures.
    EXPECT_EQ(dialogs->Records()[0].text, u"基礎とする WebView2 コントロールが初期化されていません");
    EXPECT_EQ(dialogs->Count(Kind::MessageBox), 0);
  }
}

TEST_F(ProcessSettingsMenuTest, StatusBarTogglesTheWebViewsSetting) {
  TEdgeBrowserMainForm* form = NewWindow();
  ScriptedWebView* wv = WebViewOf(form);
  // The status bar starts enabled, so the first click disables it and the second restores it, as
  // the final TRUE shows.
  for (const char16_t* word : {u"disabled", u"enabled"}) {
    auto box = ClickForBox(form->mniSettingsToggleStatusBar);
    EXPECT_EQ(box.text, Format(u"Status bar will be %s after the next navigation.", {word}));
    EXPECT_EQ(box.caption, u"Settings change");
    EXPECT_EQ(box.flags, UINT(MB_ICONINFORMATION));
  }
  EXPECT_EQ(wv->Settings().IsStatusBarEnabled, TRUE);
  // Making the next write fail checks that a failed write is reported as an error and shows no
  // settings box.
  wv->FailNext("put_IsStatusBarEnabled", E_FAIL);
  dialogs->ClearRecords();
  form->mniSettingsToggleStatusBar->Action()->trigger();
  EXPECT_EQ(dialogs->Count(Kind::Error), 1) << "a refused write raises like a refused read";
  EXPECT_EQ(dialogs->Count(Kind::MessageBox), 0);
}

TEST_F(ProcessSettingsMenuTest, DevToolsToggle) {
  TEdgeBrowserMainForm* form = NewWindow(false);
  // Before runtime.Pump() the web view has no settings, so the click shows nothing.
  EXPECT_EQ(ClickForBox(form->mniSettingsToggleDevTools).text, u"<none>") << "no settings yet";
  runtime.Pump();
  ScriptedWebView* wv = WebViewOf(form);
  auto box = ClickForBox(form->mniSettingsToggleDevTools);
  EXPECT_EQ(box.text, u"Dev tools will be disabled after the next navigation.");
  EXPECT_EQ(box.caption, u"Settings change");
  // The dev tools and script dialog boxes use MB_OK, not the information flag that the other
  // switches use.
  EXPECT_EQ(box.flags, UINT(MB_OK));
  EXPECT_EQ(wv->Settings().AreDevToolsEnabled, FALSE);
  EXPECT_EQ(ClickForBox(form->mniSettingsToggleDevTools).text, u"Dev tools will be enabled after the next navigation.");
  EXPECT_EQ(wv->Settings().AreDevToolsEnabled, TRUE);
  // A failed read counts as false: true is written.
  wv->FailNext("get_AreDevToolsEnabled", E_FAIL);
  EXPECT_EQ(ClickForBox(form->mniSettingsToggleDevTools).text, u"Dev tools will be enabled after the next navigation.");
  EXPECT_EQ(wv->Settings().AreDevToolsEnabled, TRUE);
}

TEST_F(ProcessSettingsMenuTest, ScriptDialogItems) {
  TEdgeBrowserMainForm* form = NewWindow(false);
  EXPECT_EQ(ClickForBox(form->mniSettingsJavaScriptDialogsDefault).text, u"<none>");
  EXPECT_EQ(ClickForBox(form->mniSettingsJavaScriptDialogsCustom).text, u"<none>");
  runtime.Pump();
  ScriptedWebView* wv = WebViewOf(form);
  // The web view starts with its own dialogs: Default has nothing to do.
  EXPECT_EQ(ClickForBox(form->mniSettingsJavaScriptDialogsDefault).text, u"<none>");
  auto box = ClickForBox(form->mniSettingsJavaScriptDialogsCustom);
  EXPECT_EQ(box.text, u"Custom script dialogs without deferral will be used after the next navigation.");
  EXPECT_EQ(box.caption, u"Settings change");
  EXPECT_EQ(box.flags, UINT(MB_OK));
  EXPECT_EQ(wv->Settings().AreDefaultScriptDialogsEnabled, FALSE);
  // A second Custom click finds custom dialogs already in use and shows nothing.
  EXPECT_EQ(ClickForBox(form->mniSettingsJavaScriptDialogsCustom).text, u"<none>") << "a box the first time only";
  box = ClickForBox(form->mniSettingsJavaScriptDialogsDefault);
  EXPECT_EQ(box.text, u"Default script dialogs will be used after the next navigation.");
  EXPECT_EQ(box.flags, UINT(MB_OK));
  EXPECT_EQ(wv->Settings().AreDefaultScriptDialogsEnabled, TRUE);

  // A failed read counts as false.
  wv->FailNext("get_AreDefaultScriptDialogsEnabled", E_FAIL);
  EXPECT_EQ(ClickForBox(form->mniSettingsJavaScriptDialogsCustom).text, u"<none>");
  wv->FailNext("get_AreDefaultScriptDialogsEnabled", E_FAIL);
  EXPECT_EQ(ClickForBox(form->mniSettingsJavaScriptDialogsDefault).text,
            u"Default script dialogs will be used after the next navigation.");
}

TEST_F(ProcessSettingsMenuTest, AfterCloseWebViewTheSwitchesReachTheClosedWebViewsSettings) {
  TEdgeBrowserMainForm* form = NewWindow();
  ScriptedWebView* closed = WebViewOf(form);
  form->mniWindowCloseWebView->Click();
  // The read count is taken after closing, so only the read caused by the next click is measured.
  const int reads = closed->Attempts("get_AreDevToolsEnabled");
  // The closed settings refuse every call: the read fails (false), the box says enabled.
  EXPECT_EQ(ClickForBox(form->mniSettingsToggleDevTools).text, u"Dev tools will be enabled after the next navigation.");
  EXPECT_EQ(closed->Attempts("get_AreDevToolsEnabled"), reads + 1);
  // Exactly one write is attempted on the closed settings.
  EXPECT_EQ(closed->Attempts("put_AreDevToolsEnabled"), 1);
  EXPECT_EQ(ClickForBox(form->mniSettingsJavaScriptDialogsDefault).text,
            u"Default script dialogs will be used after the next navigation.");
  EXPECT_EQ(ClickForBox(form->mniSettingsJavaScriptDialogsCustom).text, u"<none>");
  dialogs->ClearRecords();
  // The status bar switch raises an error on the closed web view, just as it does before any web
  // view exists.
  form->mniSettingsToggleStatusBar->Action()->trigger();
  EXPECT_EQ(dialogs->Count(Kind::Error), 1);
}

}  // namespace
