// The web-view control on the scripted runtime: its states, the address it
// keeps, its events and the exceptions its handlers let escape.
#include <gtest/gtest.h>

#include <stdexcept>

#include "base/Exception.h"
#include "support/ScriptedRuntime.h"
#include "webview/CustomEdgeBrowser.h"

namespace {
using State = TBrowserControlState;

// Each test gets a ScriptedRuntime and a control whose host window is 42. caught holds the what()
// text of each exception the control hands to the sink. completions holds each HRESULT delivered
// by the creation-completed event.
class EdgeBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser.SetHostWindow(42);
    // The sink receives each exception as an exception_ptr, so it rethrows to read what().
    // TearDown sets the sink back to null so no later code writes into this fixture's vectors.
    SetEdgeBrowserExceptionSink([this](std::exception_ptr e) {
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& ex) {
        caught.push_back(ex.what());
      }
    });
    browser.OnCreateWebViewCompleted = [this](TCustomEdgeBrowser*, HRESULT hr) { completions.push_back(hr); };
  }
  void TearDown() override { SetEdgeBrowserExceptionSink(nullptr); }

  // The runtime is declared before the control, so C++ destroys the control first, while the
  // runtime still exists.
  ScriptedRuntime runtime;
  TCustomEdgeBrowser browser;
  std::vector<HRESULT> completions;
  std::vector<std::string> caught;
};

// Navigate without a web view returns false and starts exactly one creation. Later calls made
// while Creating only replace the pending address, and text that is only blanks leaves it
// unchanged. After the pump the control opens just the last address, in a web view parented to the
// host window. From then on Navigate returns true.
TEST_F(EdgeBrowserTest, NavigateWithoutWebViewCreatesOnceAndOpensTheLastAddress) {
  EXPECT_EQ(browser.BrowserControlState(), State::None);
  EXPECT_FALSE(browser.Navigate(u"http://127.0.0.1/first"));
  EXPECT_EQ(browser.BrowserControlState(), State::Creating);
  EXPECT_FALSE(browser.Navigate(u"http://127.0.0.1/second"));  // replaces the first, starts nothing new
  EXPECT_FALSE(browser.Navigate(u"   "));                      // blanks keep the address there is
  EXPECT_EQ(runtime.EnvironmentRequests().size(), 1u);
  runtime.Pump();
  EXPECT_EQ(browser.BrowserControlState(), State::Created);
  EXPECT_EQ(completions, std::vector<HRESULT>{S_OK});
  ASSERT_NE(runtime.LastWebView(), nullptr);
  EXPECT_EQ(runtime.LastWebView()->Navigations(), std::vector<String>{u"http://127.0.0.1/second"});
  EXPECT_EQ(runtime.LastWebView()->ParentWindow(), HWND(42));
  EXPECT_TRUE(browser.Navigate(u"http://127.0.0.1/third")) << "with a web view the call navigates at once";
}

// Each creation builds its environment from the control's properties as they
// stand then; a creation after a close takes the changed ones.
TEST_F(EdgeBrowserTest, EachCreationHandsTheControlsPropertiesToTheEnvironment) {
  // The second row has an empty folder, arguments and version, and turns single sign-on on, so
  // both empty and set values must reach the options unchanged.
  struct Row {
    const char16_t* folder;
    const char16_t* data;
    const char16_t* arguments;
    const char16_t* language;
    const char16_t* version;
    bool sso;
  } rows[] = {
      {u"/opt/engine", u"/tmp/CustomCache", u"--proxy-server=127.0.0.1:1", u"ja", u"101.0.1210.39", false},
      {u"", u"/tmp/other", u"", u"en-US", u"", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.language));
    // Closing first means each row calls CreateWebView on a control with no web view; in the first
    // row there is nothing to close yet.
    browser.CloseWebView();
    browser.SetBrowserExecutableFolder(row.folder);
    browser.SetUserDataFolder(row.data);
    browser.SetAdditionalBrowserArguments(row.arguments);
    browser.SetLanguage(row.language);
    browser.SetTargetCompatibleBrowserVersion(row.version);
    browser.SetAllowSingleSignOnUsingOSPrimaryAccount(row.sso);
    ASSERT_TRUE(browser.CreateWebView());
    const TWebViewEnvironmentOptions* options = runtime.LastEnvironmentRequest();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->BrowserExecutableFolder, row.folder);
    EXPECT_EQ(options->UserDataFolder, row.data);
    EXPECT_EQ(options->AdditionalBrowserArguments, row.arguments);
    EXPECT_EQ(options->Language, row.language);
    EXPECT_EQ(options->TargetCompatibleBrowserVersion, row.version);
    EXPECT_EQ(options->AllowSingleSignOnUsingOSPrimaryAccount, row.sso);
    // The pump finishes this row's creation before the next row closes it.
    runtime.Pump();
  }
}

// An empty start address still creates the web view, but no navigation is issued on it.
TEST_F(EdgeBrowserTest, BlankStartAddressCreatesButOpensNothing) {
  browser.Navigate(u"");
  runtime.Pump();
  EXPECT_EQ(browser.BrowserControlState(), State::Created);
  EXPECT_TRUE(runtime.LastWebView()->Navigations().empty());
}

// The completed event must fire before the control subscribes to NavigationStarting and before it
// navigates. Inside the handler both counts are zero; after the pump each is one.
TEST_F(EdgeBrowserTest, EventsAreRegisteredAfterTheCompletionAndNavigationComesLast) {
  std::vector<std::string> order;
  browser.OnCreateWebViewCompleted = [&](TCustomEdgeBrowser* b, HRESULT) {
    ScriptedWebView* wv = runtime.LastWebView();
    order.push_back("completed:handlers=" + std::to_string(wv->HandlerCount("NavigationStarting")) +
                    ",navigations=" + std::to_string(wv->Navigations().size()));
    (void)b;
  };
  browser.Navigate(u"http://127.0.0.1/");
  runtime.Pump();
  ScriptedWebView* wv = runtime.LastWebView();
  EXPECT_EQ(order, std::vector<std::string>{"completed:handlers=0,navigations=0"});
  EXPECT_EQ(wv->HandlerCount("NavigationStarting"), 1);
  EXPECT_EQ(wv->Navigations().size(), 1u);
}

// Environment or controller creation fails either as the call's return value or through the
// completion handler. In every case the completed event reports the HRESULT once, the state
// becomes Failed, and LastErrorCode keeps the code. A later Navigate starts no new creation but
// still records its address, which an explicit CreateWebView then opens.
TEST_F(EdgeBrowserTest, FailedCreationIsReportedAndNavigateStartsNoOther) {
  struct Case {
    HRESULT hr;
    ScriptedRuntime::FailMode mode;
    bool controller;
  } cases[] = {{HRESULT_FILE_NOT_FOUND, ScriptedRuntime::FailMode::InCall, false},
               {E_FAIL, ScriptedRuntime::FailMode::ThroughHandler, false},
               {E_ACCESSDENIED, ScriptedRuntime::FailMode::ThroughHandler, true},
               {E_ABORT, ScriptedRuntime::FailMode::InCall, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hr);
    // A new control per case keeps one case's Failed state out of the next. The runtime is shared,
    // so SucceedCreation clears the previous case's failure before the new one is set.
    TCustomEdgeBrowser b;
    b.SetHostWindow(7);
    std::vector<HRESULT> got;
    b.OnCreateWebViewCompleted = [&](TCustomEdgeBrowser*, HRESULT hr) { got.push_back(hr); };
    runtime.SucceedCreation();
    if (c.controller)
      runtime.FailControllerCreation(c.hr, c.mode);
    else
      runtime.FailEnvironmentCreation(c.hr, c.mode);
    b.Navigate(u"http://127.0.0.1/");
    runtime.Pump();
    EXPECT_EQ(got, std::vector<HRESULT>{c.hr});
    EXPECT_EQ(b.BrowserControlState(), State::Failed);
    EXPECT_EQ(b.LastErrorCode(), c.hr);
    // The request count is taken after the failure, so only a creation started by the next
    // Navigate could raise it.
    const size_t requests = runtime.EnvironmentRequests().size();
    b.Navigate(u"http://127.0.0.1/again");
    runtime.Pump();
    EXPECT_EQ(runtime.EnvironmentRequests().size(), requests) << "no new creation after a failed one";
    runtime.SucceedCreation();
    EXPECT_TRUE(b.CreateWebView()) << "an explicit creation is still possible";
    runtime.Pump();
    EXPECT_EQ(b.BrowserControlState(), State::Created);
    ASSERT_NE(runtime.LastWebView(), nullptr);
    EXPECT_EQ(runtime.LastWebView()->Navigations(), std::vector<String>{u"http://127.0.0.1/again"});
  }
}

// With no web view every command returns false, the queries return false or empty text, and none
// of them starts a creation. The status-bar property behaves differently: both its getter and its
// setter throw EEdgeError, and the message text is checked as well.
TEST_F(EdgeBrowserTest, WithoutWebViewTheCommandsDoNothing) {
  EXPECT_FALSE(browser.GoBack());
  EXPECT_FALSE(browser.GoForward());
  EXPECT_FALSE(browser.Refresh());
  EXPECT_FALSE(browser.Stop());
  EXPECT_FALSE(browser.NavigateToString(u"<p>x</p>"));
  EXPECT_FALSE(browser.ExecuteScript(u"1"));
  EXPECT_FALSE(browser.CanGoBack());
  EXPECT_FALSE(browser.CanGoForward());
  EXPECT_EQ(browser.LocationURL(), u"");
  EXPECT_EQ(browser.BrowserControlState(), State::None) << "none of them starts a creation";
  EXPECT_THROW(browser.StatusBarEnabled(), EEdgeError);
  try {
    browser.SetStatusBarEnabled(false);
    FAIL();
  } catch (const EEdgeError& e) {
    EXPECT_EQ(e.Message(), u"基礎とする WebView2 コントロールが初期化されていません");
  }
}

// LocationURL maps about:blank to empty text in any letter case, but only when it is the whole
// address; with a fragment the address is returned as it is.
TEST_F(EdgeBrowserTest, LocationUrlHidesTheBlankPageInAnyCase) {
  browser.Navigate(u"");
  runtime.Pump();
  ScriptedWebView* wv = runtime.LastWebView();
  struct Case {
    const char16_t* source;
    const char16_t* location;
  } cases[] = {{u"about:blank", u""},
               {u"ABOUT:Blank", u""},
               {u"about:blank#x", u"about:blank#x"},
               {u"http://127.0.0.1/p", u"http://127.0.0.1/p"}};
  for (const Case& c : cases) {
    wv->SetSource(c.source);
    EXPECT_EQ(browser.LocationURL(), c.location) << ToUtf8(c.source);
  }
  wv->SetCanGoBack(true);
  EXPECT_TRUE(browser.CanGoBack());
}

// Each property read goes to the web view at the time of the call. When a getter fails, the
// property gives its empty value: empty text, false or 0. The CoTaskMem live-block count taken
// before the failing reads must be the same after them, so none of them leaves a text block
// behind.
TEST_F(EdgeBrowserTest, ReadsComeFromTheWebViewAndAFailedReadGivesTheEmptyValue) {
  browser.Navigate(u"");
  runtime.Pump();
  ScriptedWebView* wv = runtime.LastWebView();
  ASSERT_NE(wv, nullptr);
  wv->SetDocumentTitle(u"タイトル");
  wv->SetCanGoBack(false);
  wv->SetCanGoForward(true);
  wv->SetBrowserProcessId(99);
  EXPECT_EQ(browser.DocumentTitle(), u"タイトル");
  EXPECT_FALSE(browser.CanGoBack());
  EXPECT_TRUE(browser.CanGoForward());
  EXPECT_EQ(browser.BrowserProcessID(), 99u);
  const int64_t texts = CoTaskMemLiveBlocks();
  // Fail keeps the named getter failing on every call, not just the next one.
  for (const char* read : {"get_DocumentTitle", "get_CanGoForward", "get_BrowserProcessId"}) wv->Fail(read, E_FAIL);
  EXPECT_EQ(browser.DocumentTitle(), u"");
  EXPECT_FALSE(browser.CanGoForward());
  EXPECT_EQ(browser.BrowserProcessID(), 0u);
  EXPECT_EQ(CoTaskMemLiveBlocks(), texts);
}

// Before any environment exists, each BrowserVersionInfo call sends one query to the installation,
// with the executable folder as its argument. It gives empty text when nothing is installed there.
// Once a web view has been created, the environment's own version is returned and no query is
// sent.
TEST_F(EdgeBrowserTest, VersionInfoAsksTheInstallationUntilAnEnvironmentAnswers) {
  struct Row {
    const char16_t* folder;
    const char16_t* installed;  // "": none
    const char16_t* info;
  };
  // The rows cover the default location, a given folder, and a folder with nothing installed.
  const Row rows[] = {{u"", u"101.0.1", u"101.0.1"}, {u"/opt/e", u"101.0.2", u"101.0.2"}, {u"/opt/none", u"", u""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.folder));
    TCustomEdgeBrowser b;
    b.SetBrowserExecutableFolder(row.folder);
    runtime.SetAvailableVersion(row.installed);
    const size_t asked = runtime.VersionQueries().size();
    EXPECT_EQ(b.BrowserVersionInfo(), row.info);
    ASSERT_EQ(runtime.VersionQueries().size(), asked + 1);
    EXPECT_EQ(runtime.VersionQueries().back(), row.folder);
  }
  runtime.SetAvailableVersion(u"101.0.1");
  runtime.SetBrowserVersion(u"102.0.5005.177");
  browser.Navigate(u"");
  runtime.Pump();
  const size_t asked = runtime.VersionQueries().size();
  EXPECT_EQ(browser.BrowserVersionInfo(), u"102.0.5005.177") << "the environment's own version";
  EXPECT_EQ(runtime.VersionQueries().size(), asked);
}

// With no handler bound, raising NavigationStarting makes no call on the event arguments. Bound
// handlers may throw. Both exceptions reach the fixture's sink in the order raised, one of type
// Exception and one plain std::runtime_error, and neither leaves the raise.
TEST_F(EdgeBrowserTest, UnboundEventsAreNotRaisedAndHandlerExceptionsStayInside) {
  browser.Navigate(u"");
  runtime.Pump();
  ScriptedWebView* wv = runtime.LastWebView();
  // Unbound: the runtime's event goes nowhere and changes nothing.
  NavStartResult unbound = wv->RaiseNavigationStarting(u"http://127.0.0.1/", true);
  EXPECT_TRUE(unbound.calls.empty());
  int titles = 0;
  browser.OnDocumentTitleChanged = [&](TCustomEdgeBrowser*, const String& t) {
    ++titles;
    EXPECT_EQ(t, u"Title");
    throw Exception(u"from the title handler");
  };
  browser.OnNavigationStarting = [](TCustomEdgeBrowser*, TNavigationStartingEventArgs*) {
    throw std::runtime_error("not of the class library's kind");
  };
  // The raise returns the number of handlers it called.
  EXPECT_EQ(wv->RaiseDocumentTitleChanged(u"Title"), 1);
  wv->RaiseNavigationStarting(u"http://127.0.0.1/", true);
  EXPECT_EQ(titles, 1);
  EXPECT_EQ(caught, (std::vector<std::string>{"from the title handler", "not of the class library's kind"}));
}

// Script results arrive only through OnExecuteScript: ExecuteScript returns true once the script
// is sent, and the completion later passes the HRESULT and the JSON text. A failure with no result
// text arrives as empty text.
TEST_F(EdgeBrowserTest, ScriptResultsArriveThroughTheEvent) {
  std::vector<std::pair<HRESULT, String>> results;
  browser.OnExecuteScript = [&](TCustomEdgeBrowser*, HRESULT hr, const String& json) {
    results.emplace_back(hr, json);
  };
  browser.Navigate(u"");
  runtime.Pump();
  EXPECT_TRUE(browser.ExecuteScript(u"document.title"));
  ScriptedWebView* wv = runtime.LastWebView();
  ASSERT_TRUE(wv->CompleteScript(S_OK, String(u"\"T\"")));
  ASSERT_TRUE(browser.ExecuteScript(u"x"));
  ASSERT_TRUE(wv->CompleteScript(E_FAIL, std::nullopt));
  EXPECT_EQ(results, (std::vector<std::pair<HRESULT, String>>{{S_OK, u"\"T\""}, {E_FAIL, u""}}));
}

// ReinitializeWebView closes the current web view and removes the control's handlers from it. It
// then creates a new one that opens the page the old one was showing, not the first address.
// CloseWebView returns the state to None, and a later Navigate creates a web view again.
TEST_F(EdgeBrowserTest, CloseAndReinitialize) {
  browser.Navigate(u"http://127.0.0.1/a");
  runtime.Pump();
  ScriptedWebView* first = runtime.LastWebView();
  first->SetSource(u"http://127.0.0.1/shown");
  browser.ReinitializeWebView();
  EXPECT_TRUE(first->IsClosed());
  EXPECT_EQ(first->HandlerCount("NavigationStarting"), 0) << "the old web view's registrations are removed";
  runtime.Pump();
  ScriptedWebView* second = runtime.LastWebView();
  ASSERT_NE(second, first);
  EXPECT_EQ(second->Navigations(), std::vector<String>{u"http://127.0.0.1/shown"});
  // There are two completions: the first creation and the reinitialisation.
  EXPECT_EQ(completions.size(), 2u);

  browser.CloseWebView();
  EXPECT_EQ(browser.BrowserControlState(), State::None);
  EXPECT_TRUE(second->IsClosed());
  browser.Navigate(u"http://127.0.0.1/after-close");  // a closed control creates again
  runtime.Pump();
  EXPECT_EQ(runtime.LastWebView()->Navigations(), std::vector<String>{u"http://127.0.0.1/after-close"});
}

// Closing while Creating drops the pending creation: the pumped completion reaches no handler and
// the state stays None.
TEST_F(EdgeBrowserTest, ClosingWhileCreatingAbandonsTheCreation) {
  browser.Navigate(u"http://127.0.0.1/");
  browser.CloseWebView();
  runtime.Pump();
  EXPECT_TRUE(completions.empty());
  EXPECT_EQ(browser.BrowserControlState(), State::None);
}

// The control is deleted while its creation is still queued; the pumped completion must not call
// the handler the deleted control held.
TEST_F(EdgeBrowserTest, ControlDestroyedBeforeTheCompletionIsSafe) {
  auto* b = new TCustomEdgeBrowser;
  b->SetHostWindow(9);
  bool called = false;
  b->OnCreateWebViewCompleted = [&](TCustomEdgeBrowser*, HRESULT) { called = true; };
  b->Navigate(u"http://127.0.0.1/");
  delete b;
  runtime.Pump();
  EXPECT_FALSE(called);
}
}  // namespace
