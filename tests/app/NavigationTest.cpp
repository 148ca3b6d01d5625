// The address bar, the navigation events and the blocked-domain list.
#include <QCoreApplication>

#include "support/AppFixture.h"
#include "support/ScopedValue.h"

namespace {
using Kind = ScriptedDialogs::Kind;

// The two blocked pages differ by whether the navigation is read as the user's.
// NavigationStartingOrder expects kUserPage only when the gesture flag is read as true.
const String kUserPage =
    u"<h1>Domain Blocked</h1><p>You've attempted to navigate to a domain in the blocked sites list. Press back to "
    u"return to the previous page.</p>";
const String kOtherPage =
    u"<h1>Domain Blocked</h1><p>That domain is in the blocked sites list. Press back to return to the previous "
    u"page.</p>";

// Settings with an empty start address, so a new window makes no navigation of its own, as
// EnterNavigatesEvenWhileGoIsDisabled relies on.
class NavigationTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    WriteIni("[Parm1]\r\nUrlStr=\r\n");
  }
};

// Tests IsBlockedDomain alone, without a window. User information and the port are set aside, and
// a query or fragment does not count as host. A backslash after the host ends it. A listed entry
// at the end of the host blocks it, even with letters before the entry.
TEST(BlockedDomain, HostRules) {
  // clang-format off
  struct Case {
    const char16_t* url;
    bool blocked;
  } cases[] = {
      {u"http://doubleclick.net/", true},
      {u"https://DOUBLECLICK.NET/x", true},
      {u"http://ad.doubleclick.net", true},
      {u"http://notdoubleclick.net/", true},  // letters run on into the entry
      {u"http://doubleclick.net.example/", false},  // the host goes on after the entry
      {u"http://doubleclick.network/", false},
      {u"http://user:pw@doubleclick.net:8080/p", true},
      {u"http://doubleclick.net@127.0.0.1/", false},  // user information is not the host
      {u"http://127.0.0.1:80/?u=doubleclick.net", false},
      {u"http://127.0.0.1/#doubleclick.net", false},
      {u"http://pagead2.googlesyndication.com/a.js", true},
      {u"http://[::1]:8080/", false},
      {u"http://[doubleclick.net]/", true},
      {u"http:\\\\doubleclick.net\\x", false},  // no "://": no host
      {u"http://doubleclick.net\\path", true},
      {u"//doubleclick.net/x", true},
      {u"about:blank", false},
      {u"data:text/html,doubleclick.net", false},
      {u"doubleclick.net", false},
      {u"", false},
      {u"http://net/", false},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The address is printed on failure, so the failing row can be seen.
    EXPECT_EQ(IsBlockedDomain(c.url), c.blocked) << ToUtf8(c.url);
  }
}

TEST_F(NavigationTest, AddressRuleForGoAndEnter) {
  struct Case {
    const char16_t* typed;
    const char16_t* navigated;
  } cases[] = {
      {u"127.0.0.1:8/x", u"http://127.0.0.1:8/x"},
      {u"HtTpS://127.0.0.1/", u"HtTpS://127.0.0.1/"},
      {u"httpfoo", u"httpfoo"},
      {u" http://a", u"http:// http://a"},
      {u"", u"http://"},
      {u"htt", u"http://htt"},
      {u"ftp://a/", u"http://ftp://a/"},
  };
  TEdgeBrowserMainForm* form = NewWindow();
  ScriptedWebView* wv = WebViewOf(form);
  ASSERT_NE(wv, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.typed));
    form->edtAddress->SetText(c.typed);
    form->tbGo->Click();
    ASSERT_FALSE(wv->Navigations().empty());
    EXPECT_EQ(wv->Navigations().back(), c.navigated);
    // 13 is the Enter character, and the handler sets key to 0 once it has navigated.
    char16_t key = 13;
    form->edtAddress->OnKeyPress(form->edtAddress, key);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(wv->Navigations().back(), c.navigated);
    EXPECT_EQ(form->edtAddress->Text(), c.typed) << "the field keeps what was typed";
  }
  // Any other key is left as it was and starts no navigation.
  char16_t other = u'a';
  const size_t before = wv->Navigations().size();
  form->edtAddress->OnKeyPress(form->edtAddress, other);
  EXPECT_EQ(other, u'a');
  EXPECT_EQ(wv->Navigations().size(), before);
}

TEST_F(NavigationTest, EnterNavigatesEvenWhileGoIsDisabled) {
  // Not pumped: Go stays disabled until creation completes. Enter still takes the address, which
  // reaches the web view after Pump.
  TEdgeBrowserMainForm* form = NewWindow(false);
  ASSERT_FALSE(form->tbGo->Enabled());
  form->edtAddress->SetText(u"127.0.0.1:5/");
  char16_t key = 13;
  form->edtAddress->OnKeyPress(form->edtAddress, key);
  runtime.Pump();
  ASSERT_NE(WebViewOf(form), nullptr);
  EXPECT_EQ(WebViewOf(form)->Navigations(), std::vector<String>{u"http://127.0.0.1:5/"});
}

TEST_F(NavigationTest, NavigationStartingOrder) {
  // clang-format off
  struct Case {
    const char* name;
    const char16_t* uri;
    bool userInitiated;
    NavOptions options;
    // Every value written through put_Cancel, in order.
    std::vector<BOOL> cancelWrites;
    const String* page;  // null: none shown
    const char16_t* field;
    bool cancelEnabled;
  } cases[] = {
      {"allowed", u"http://127.0.0.1/a", true, {}, {FALSE}, nullptr, u"http://127.0.0.1/a", true},
      {"blocked by the user", u"http://x.doubleclick.net/", true, {}, {TRUE}, &kUserPage,
       u"http://x.doubleclick.net/", false},
      {"blocked, not the user", u"http://doubleclick.net/", false, {}, {TRUE}, &kOtherPage, u"http://doubleclick.net/",
       false},
      {"blocked, gesture unreadable", u"http://doubleclick.net/", true, {.failGetIsUserInitiated = true}, {TRUE},
       &kOtherPage, u"http://doubleclick.net/", false},
      {"blocked, cancel refused", u"http://doubleclick.net/", true, {.failPutCancel = true}, {TRUE}, &kUserPage,
       u"http://doubleclick.net/", false},
      {"address unreadable", u"http://doubleclick.net/", true, {.failGetUri = true}, {FALSE}, nullptr, u"", true},
      {"blank page", u"about:blank", true, {}, {FALSE}, nullptr, u"", true},
      {"blank page in capitals", u"ABOUT:BLANK", true, {}, {FALSE}, nullptr, u"ABOUT:BLANK", true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEdgeBrowserMainForm* form = NewWindow();
    ScriptedWebView* wv = WebViewOf(form);
    ASSERT_NE(wv, nullptr);
    // Counts live CoTaskMem blocks before the event, to show that the handler frees the address
    // string it reads.
    const int64_t blocks = CoTaskMemLiveBlocks();
    // The options make one call of the event arguments fail. An unreadable address lets the
    // navigation through and leaves the field empty. An unreadable gesture picks the other page. A
    // refused Cancel write still shows the user's page.
    NavStartResult r = wv->RaiseNavigationStarting(c.uri, c.userInitiated, c.options);
    EXPECT_EQ(CoTaskMemLiveBlocks(), blocks) << "the address text is freed";
    EXPECT_EQ(r.cancelWrites, c.cancelWrites);
    if (c.page) {
      EXPECT_EQ(wv->NavigatedStrings(), std::vector<String>{*c.page});
      // Cancelled first, then the page asked for.
      const auto put = std::find(r.order.begin(), r.order.end(), "put_Cancel");
      const auto page = std::find(r.order.begin(), r.order.end(), "NavigateToString");
      ASSERT_NE(page, r.order.end());
      EXPECT_LT(put, page) << testing::PrintToString(r.order);
      EXPECT_EQ(std::count(r.order.begin(), r.order.end(), "NavigateToString"), 1);
    } else {
      EXPECT_TRUE(wv->NavigatedStrings().empty());
    }
    // about:blank in lower case leaves the field empty, while the same address in capitals is
    // shown as typed.
    EXPECT_EQ(form->edtAddress->Text(), c.field);
    EXPECT_EQ(form->tbCancel->Enabled(), c.cancelEnabled);
  }
}

// Every road to the blocked page ends with the refused address in the field,
// through the page's own navigation (which the runtime delivers later) and
// when history brings the page back; its internal address never shows, and
// the settings keep the refused address.
TEST_F(NavigationTest, BlockedPageLeavesTheRefusedAddressInTheField) {
  const String allowed = u"http://127.0.0.1/a", later = u"http://127.0.0.1/b";
  // blocked and second are both on the list, while allowed and later are not.
  const String blocked = u"http://ads.doubleclick.net/x", second = u"http://doubleclick.net/y";
  struct Road {
    const char* name;
    bool userInitiated;  // Go and a clicked link are the user's; a script's is not
    const String* page;
  } roads[] = {
      {"Go or a clicked link", true, &kUserPage},
      {"opened by a script", false, &kOtherPage},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    TEdgeBrowserMainForm* form = NewWindow();
    ScriptedWebView* wv = WebViewOf(form);
    std::vector<String> shown;
    // Records every text the field takes, so the end of the loop can show that no data: address
    // ever appeared in it.
    form->edtAddress->OnChange = [&](TObject*) { shown.push_back(form->edtAddress->Text()); };
    wv->RunNavigation(allowed, true);
    ASSERT_EQ(form->edtAddress->Text(), allowed);

    wv->RaiseNavigationStarting(blocked, road.userInitiated);
    EXPECT_EQ(form->edtAddress->Text(), blocked);
    runtime.Pump();  // the blocked page's own navigation
    // The blocked page is a string document, and the control then reports about:blank as its
    // source.
    EXPECT_EQ(wv->Source(), u"about:blank");
    EXPECT_EQ(form->edtAddress->Text(), blocked) << "after the page's own navigation";
    EXPECT_FALSE(form->tbCancel->Enabled());

    // A second blocked address while the blocked page is on show.
    wv->RaiseNavigationStarting(second, road.userInitiated);
    runtime.Pump();
    EXPECT_EQ(form->edtAddress->Text(), second);

    // Away, then back to the blocked page.
    wv->RunNavigation(later, true);
    EXPECT_EQ(form->edtAddress->Text(), later);
    // StringDocumentUri gives the address the scripted view uses for a string page. Navigating to
    // it stands for history bringing the blocked page back.
    wv->RunNavigation(ScriptedWebView::StringDocumentUri(*road.page), true);
    EXPECT_EQ(form->edtAddress->Text(), second) << "history brought the blocked page back";

    for (const String& text : shown) EXPECT_FALSE(StartsStr(u"data:", text)) << ToUtf8(text);
    form->SaveSettings();
    // The saved UrlStr is the last refused address, not about:blank or the page's data address.
    EXPECT_NE(ReadIni().find("UrlStr=" + ToUtf8(second) + "\r\n"), std::string::npos) << ReadIni();
    FreeWindow(form);
  }
}

// A string page that no refusal asked for leaves the field alone, and its
// source never shows.
TEST_F(NavigationTest, StringPageOfItsOwnNeverShowsItsAddress) {
  TEdgeBrowserMainForm* form = NewWindow();
  ScriptedWebView* wv = WebViewOf(form);
  wv->RunNavigation(u"http://127.0.0.1/a", true);
  // A string page that the program opens itself, with no refusal behind it.
  form->EdgeBrowser->NavigateToString(u"<p>hello</p>");
  runtime.Pump();
  // After its own navigation the field is empty, showing neither the earlier page nor the string
  // page's address.
  EXPECT_EQ(form->edtAddress->Text(), u"");
  wv->RunNavigation(ScriptedWebView::StringDocumentUri(u"<p>hello</p>"), true);
  EXPECT_EQ(form->edtAddress->Text(), u"");
}

// A navigation that becomes a download ends without a page of its own: the
// field goes back to the page on show, whether the runtime or the window's
// dialog takes the download and whether the dialog is answered before the
// navigation ends or after, and the settings keep the page, not the file. A
// navigation that brings a page of its own, an error page too, keeps its
// address.
TEST_F(NavigationTest, DownloadLeavesThePageOnShowInTheFieldAndTheSettings) {
  const String page = u"http://127.0.0.1:8/files/", file = u"http://127.0.0.1:8/files/big.iso";
  // Sets DownloadScenarioUri to page for this test, and the old value comes back when the test
  // ends.
  ScopedValue<String> scenarioPage(DownloadScenarioUri, page);
  struct Case {
    const char* name;
    bool scenario;     // the window's dialog takes the download
    bool answerFirst;  // the dialog is answered before the navigation ends
    bool ok;
  } cases[] = {
      {"the runtime's own download", false, false, true},
      {"the dialog answered OK before the end", true, true, true},
      {"the dialog answered OK after the end", true, false, true},
      {"the dialog cancelled", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEdgeBrowserMainForm* form = NewWindow();
    ScriptedWebView* wv = WebViewOf(form);
    ASSERT_NE(wv, nullptr);
    // The scenario item binds OnDownloadStarting, so the window's input dialog takes the download.
    if (c.scenario) form->mniScenarioCustomDownloadDeferred->Click();
    // Set before RunNavigation so the scenario finds page as the source when the content loads.
    wv->SetSource(page);  // the scenario's page is on show at its content loading
    wv->RunNavigation(page, true);
    ASSERT_EQ(form->edtAddress->Text(), page);

    wv->RaiseNavigationStarting(file, true);
    EXPECT_EQ(form->edtAddress->Text(), file) << "the start shows where the navigation goes";
    if (c.scenario) {
      ASSERT_TRUE(form->EdgeBrowser->OnDownloadStarting);
      // Queues the dialog's answer, OK or cancel, together with a save path.
      dialogs->QueueInput(c.ok, u"/tmp/big.iso");
      DownloadOptions o;
      o.uri = file;
      wv->RaiseDownloadStarting(o);
      // Running events here answers the dialog before the navigation ends. The other order runs
      // them after the completion below.
      if (c.answerFirst) QCoreApplication::processEvents();
    }
    // A navigation that becomes a download ends as cancelled and unsuccessful.
    wv->RaiseNavigationCompleted(false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
    if (c.scenario && !c.answerFirst) QCoreApplication::processEvents();
    if (c.scenario) {
      EXPECT_EQ(dialogs->Count(Kind::InputQuery), 1);
    }
    // In every case the field returns to the page on show.
    EXPECT_EQ(form->edtAddress->Text(), page);
    form->SaveSettings();
    EXPECT_NE(ReadIni().find("UrlStr=" + ToUtf8(page) + "\r\n"), std::string::npos) << ReadIni();

    // The next page, even one that fails, is what the field shows.
    wv->RunNavigation(u"http://127.0.0.1:9/", true, false);
    EXPECT_EQ(form->edtAddress->Text(), u"http://127.0.0.1:9/");
    FreeWindow(form);
    // Clears the dialog records, so the next case's count of one input query starts from zero.
    dialogs->ClearRecords();
  }
}

TEST_F(NavigationTest, FrameNavigationIsCancelledSilently) {
  TEdgeBrowserMainForm* form = NewWindow();
  ScriptedWebView* wv = WebViewOf(form);
  form->edtAddress->SetText(u"http://127.0.0.1/page");
  // Cancel is disabled first, so the check at the end shows that frame events never enable it.
  form->tbCancel->SetEnabled(false);
  // A blocked frame is cancelled with one write, but it gets no page and leaves the field alone.
  NavStartResult blocked = wv->RaiseNavigationStarting(u"http://ads.doubleclick.net/f", true, {.frame = true});
  EXPECT_EQ(blocked.cancelWrites, std::vector<BOOL>{TRUE});
  NavStartResult allowed = wv->RaiseNavigationStarting(u"http://127.0.0.1/f", true, {.frame = true});
  EXPECT_TRUE(allowed.cancelWrites.empty()) << "an allowed frame is left untouched";
  NavStartResult unreadable =
      wv->RaiseNavigationStarting(u"http://doubleclick.net/", true, {.failGetUri = true, .frame = true});
  // A frame whose address cannot be read is not cancelled.
  EXPECT_TRUE(unreadable.cancelWrites.empty());
  EXPECT_TRUE(wv->NavigatedStrings().empty());
  EXPECT_EQ(form->edtAddress->Text(), u"http://127.0.0.1/page");
  EXPECT_FALSE(form->tbCancel->Enabled());
}

TEST_F(NavigationTest, EnabledStateThroughTheLifeOfTheAddressBar) {
  // Not pumped, so the first states are those of the form resource.
  TEdgeBrowserMainForm* form = NewWindow(false);
  TControl* controls[] = {form->tbBack, form->tbForward, form->tbReload, form->tbCancel, form->tbGo, form->edtAddress};
  auto states = [&] {
    std::vector<bool> s;
    for (TControl* c : controls) s.push_back(c->Enabled());
    return s;
  };
  using V = std::vector<bool>;
  EXPECT_EQ(states(), (V{false, false, false, false, false, false})) << "form resource";
  runtime.Pump();
  ScriptedWebView* wv = WebViewOf(form);
  ASSERT_NE(wv, nullptr);
  EXPECT_EQ(states(), (V{false, false, true, true, true, true})) << "creation completed";
  wv->RaiseNavigationCompleted(true);
  EXPECT_EQ(states(), (V{false, false, true, false, true, true})) << "navigation completed";
  wv->RaiseNavigationStarting(u"http://127.0.0.1/", true);
  EXPECT_EQ(states(), (V{false, false, true, true, true, true})) << "navigation starting";
  // The third argument makes this a frame's completion, and Cancel is disabled just as for the
  // main page.
  wv->RaiseNavigationCompleted(false, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, true);
  EXPECT_EQ(states(), (V{false, false, true, false, true, true})) << "frame completed";
  // Back and Forward follow CanGoBack and CanGoForward, which are read when the history-changed
  // event is raised.
  wv->SetCanGoBack(true);
  wv->RaiseHistoryChanged();
  EXPECT_EQ(states(), (V{true, false, true, false, true, true}));
  wv->SetCanGoBack(false);
  wv->SetCanGoForward(true);
  wv->RaiseHistoryChanged();
  EXPECT_EQ(states(), (V{false, true, true, false, true, true}));
}

TEST_F(NavigationTest, EachButtonMakesItsOneCall) {
  TEdgeBrowserMainForm* form = NewWindow();
  ScriptedWebView* wv = WebViewOf(form);
  ASSERT_NE(wv, nullptr);
  struct Row {
    TToolButton* button;
    const char* call;
  };
  // clang-format off
  const Row rows[] = {
      {form->tbBack, "GoBack"}, {form->tbForward, "GoForward"}, {form->tbReload, "Reload"}, {form->tbCancel, "Stop"}};
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    // Only the calls made since this point are collected, so each button is shown to make exactly
    // one call.
    const size_t before = wv->Calls().size();
    row.button->Click();
    std::vector<std::string> made;
    for (size_t i = before; i < wv->Calls().size(); ++i) made.push_back(wv->Calls()[i].method);
    EXPECT_EQ(made, std::vector<std::string>{row.call});
  }
}

TEST_F(NavigationTest, SourceChangedFollowsTheControlsAddress) {
  TEdgeBrowserMainForm* form = NewWindow();
  ScriptedWebView* wv = WebViewOf(form);
  // SourceChanged copies the control's source into the field, and about:blank in any case empties
  // it, unlike in NavigationStarting.
  wv->SetSource(u"http://127.0.0.1:7/redirected");
  wv->RaiseSourceChanged(true);
  EXPECT_EQ(form->edtAddress->Text(), u"http://127.0.0.1:7/redirected");
  wv->SetSource(u"About:Blank");
  wv->RaiseSourceChanged(true);
  EXPECT_EQ(form->edtAddress->Text(), u"");
}

TEST_F(NavigationTest, CompletedNavigationReleasesThePostObjects) {
  TEdgeBrowserMainForm* form = NewWindow();
  // The post stream and its adapter are set by hand, as a POST navigation would leave them.
  // Completion must release both, along with the resource request.
  form->FPostDataStream = std::make_unique<TMemoryStream>();
  // With soReference the adapter does not own the stream; the form's unique_ptr does.
  form->FPostDataIStream = Make<TStreamAdapter>(form->FPostDataStream.get(), soReference);
  WebViewOf(form)->RaiseNavigationCompleted(false);
  EXPECT_EQ(form->FPostDataStream, nullptr);
  EXPECT_FALSE(form->FPostDataIStream);
  EXPECT_FALSE(form->FWebResourceRequest);
}

TEST_F(NavigationTest, CreationFailureBoxes) {
  struct Case {
    // Each case fails creation with an HRESULT, either returned by the creation call itself or
    // delivered through its completion handler.
    HRESULT hr;
    ScriptedRuntime::FailMode mode;
    const char16_t* text;
  } cases[] = {
      {HRESULT_FILE_NOT_FOUND, ScriptedRuntime::FailMode::ThroughHandler,
       u"Could not find Edge installation. Do you have a version installed that''s compatible with this WebView2 "
       u"SDK version?"},
      {E_FAIL, ScriptedRuntime::FailMode::InCall, u"Failed to initialise Edge loader"},
      {E_ACCESSDENIED, ScriptedRuntime::FailMode::ThroughHandler, u"Failed to initialise Edge: Access is denied"},
      {static_cast<HRESULT>(0x80041234u), ScriptedRuntime::FailMode::InCall,
       u"Failed to initialise Edge: Error 0x80041234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    dialogs->ClearRecords();
    runtime.FailEnvironmentCreation(c.hr, c.mode);
    TEdgeBrowserMainForm* form = NewWindow();
    ASSERT_EQ(dialogs->Count(Kind::MessageBox), 1);
    const auto* box = dialogs->Last(Kind::MessageBox);
    EXPECT_EQ(box->text, c.text);
    EXPECT_EQ(box->caption, u"Edge initialisation error");
    // 0x10 is the error-icon flag of the message box, compared as a raw value.
    EXPECT_EQ(box->flags, 0x10u);
    EXPECT_FALSE(form->tbGo->Enabled());
    EXPECT_FALSE(form->edtAddress->Enabled());
    EXPECT_EQ(form->EdgeBrowser->BrowserControlState(), TBrowserControlState::Failed);
    // Go after a failed creation starts none.
    const int environments = runtime.EnvironmentCount();
    form->tbGo->Click();
    runtime.Pump();
    EXPECT_EQ(runtime.EnvironmentCount(), environments);
  }
}

TEST_F(NavigationTest, SecondSuccessEnablesTheSameControlsAgain) {
  TEdgeBrowserMainForm* form = NewWindow();
  // Leaves the control without a web view, which Go answers by creating one.
  form->EdgeBrowser->CloseWebView();
  form->edtAddress->SetText(u"127.0.0.1:3/");
  form->tbGo->Click();  // no web view: Go creates one and opens the address after
  runtime.Pump();
  ASSERT_NE(WebViewOf(form), nullptr);
  EXPECT_EQ(WebViewOf(form)->Navigations(), std::vector<String>{u"http://127.0.0.1:3/"});
  EXPECT_TRUE(form->tbReload->Enabled());
  // Reload and Cancel are enabled again, as after the first successful creation.
  EXPECT_TRUE(form->tbCancel->Enabled());
}
}  // namespace
