#pragma once
// What the control relies on of a web-view runtime, as one table of cases run
// against the scripted runtime (tests/webview) and the real engine
// (tests/e2e/engine). Each test file defines MakeRuntimeDriver() and
// instantiates the suite with kRuntimeContract.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "support/WebViewEventRecorder.h"
#include "webview/Callback.h"
#include "webview/WebView2.h"
#include "winapi/Windows.h"

// How a runtime is driven: where its web view lives, how its deliveries run,
// which addresses it can load.
class RuntimeDriver {
 public:
  virtual ~RuntimeDriver() = default;
  virtual TWebViewEnvironmentOptions Options() = 0;
  virtual HWND Parent() = 0;
  // Lets the runtime deliver until done holds; false when it never does.
  virtual bool Until(const std::function<bool()>& done) = 0;
  // A page that loads, titled `title`.
  virtual String PageAddress(const std::string& title) = 0;
};

std::unique_ptr<RuntimeDriver> MakeRuntimeDriver();

struct RuntimeUnderContract {
  std::unique_ptr<RuntimeDriver> driver;
  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> webView;
  WebViewEventRecorder recorder;
};

namespace contract {

constexpr HRESULT kNotYet = static_cast<HRESULT>(0x8000000Au);

// The creation chain as the control runs it: each completion comes later,
// never inside the call that asked for it.
inline void Create(RuntimeUnderContract& r) {
  HRESULT envResult = kNotYet;
  ASSERT_EQ(S_OK, CreateCoreWebView2EnvironmentWithOptions(
                      r.driver->Options(), Callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
                                               [&](HRESULT hr, ICoreWebView2Environment* env) {
                                                 envResult = hr;
                                                 r.environment = env;
                                                 return S_OK;
                                               })
                                               .Get()));
  ASSERT_EQ(kNotYet, envResult) << "the environment's completion ran inside the call";
  ASSERT_TRUE(r.driver->Until([&] { return envResult != kNotYet; }));
  ASSERT_EQ(S_OK, envResult);
  ASSERT_TRUE(r.environment);
  HRESULT ctlResult = kNotYet;
  ASSERT_EQ(S_OK,
            r.environment->CreateCoreWebView2Controller(
                r.driver->Parent(),
                Callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>([&](HRESULT hr,
                                                                                        ICoreWebView2Controller* c) {
                  ctlResult = hr;
                  r.controller = c;
                  return S_OK;
                }).Get()));
  ASSERT_EQ(kNotYet, ctlResult) << "the controller's completion ran inside the call";
  ASSERT_TRUE(r.driver->Until([&] { return ctlResult != kNotYet; }));
  ASSERT_EQ(S_OK, ctlResult);
  ASSERT_TRUE(r.controller);
  ASSERT_EQ(S_OK, r.controller->get_CoreWebView2(&r.webView));
  ASSERT_TRUE(r.webView);
  r.recorder.Attach(r.webView.Get());
}

inline std::string Utf8(const String& s) { return ToUtf8(s); }

inline void NavigateAndWait(RuntimeUnderContract& r, const String& address) {
  const int before = r.recorder.Count("completed");
  ASSERT_EQ(S_OK, r.webView->Navigate(address.c_str()));
  ASSERT_TRUE(r.driver->Until([&] { return r.recorder.Count("completed") > before && r.recorder.AllCompleted(); }));
}

// ---- the cases ----

inline void CreationChainGivesAWebViewWithSettings(RuntimeUnderContract& r) {
  ComPtr<ICoreWebView2Settings> settings;
  ASSERT_EQ(S_OK, r.webView->get_Settings(&settings));
  ASSERT_TRUE(settings);
  BOOL enabled = FALSE;
  EXPECT_EQ(S_OK, settings->get_IsStatusBarEnabled(&enabled));
  EXPECT_TRUE(enabled) << "a new web view shows its status bar";
  // The web view of a controller is the same object each time.
  ComPtr<ICoreWebView2> second;
  ASSERT_EQ(S_OK, r.controller->get_CoreWebView2(&second));
  EXPECT_EQ(second.Get(), r.webView.Get());
}

// A navigation the host asked for: starting, the new source, content loading
// (which already reads the new address), completed, all under one id.
inline void NavigationEventsComeInOrder(RuntimeUnderContract& r) {
  const String address = r.driver->PageAddress("First");
  NavigateAndWait(r, address);
  EXPECT_EQ(r.recorder.Names({"title", "history"}),
            (std::vector<std::string>{"starting", "source", "content", "completed"}));
  // at() rather than [], so that a missing event fails instead of reading past the log.
  auto at = [&r](const char* name) -> const RecordedEvent& {
    return r.recorder.log.at(static_cast<size_t>(r.recorder.IndexOf(name)));
  };
  const RecordedEvent starting = at("starting");
  EXPECT_EQ(starting.uri, Utf8(address));
  EXPECT_TRUE(starting.flag) << "the host's navigation is user-initiated";
  const RecordedEvent& source = at("source");
  EXPECT_EQ(source.uri, Utf8(address));
  EXPECT_TRUE(source.flag) << "a new document";
  const RecordedEvent& content = at("content");
  EXPECT_EQ(content.id, starting.id);
  EXPECT_EQ(content.uri, Utf8(address)) << "get_Source while its content loads";
  const RecordedEvent& completed = at("completed");
  EXPECT_EQ(completed.id, starting.id);
  EXPECT_TRUE(completed.flag);

  // The next navigation has an id of its own.
  r.recorder.log.clear();
  NavigateAndWait(r, r.driver->PageAddress("Second"));
  EXPECT_NE(at("starting").id, starting.id);
}

// A navigation the handler cancels completes, unsuccessfully, and nothing
// else of it is raised; the source stays.
inline void CancelledNavigationOnlyCompletes(RuntimeUnderContract& r) {
  const String first = r.driver->PageAddress("First");
  NavigateAndWait(r, first);
  r.recorder.log.clear();
  r.recorder.onStarting = [](ICoreWebView2NavigationStartingEventArgs* a) { a->put_Cancel(TRUE); };
  NavigateAndWait(r, r.driver->PageAddress("Refused"));
  EXPECT_EQ(r.recorder.Names({"title", "history"}), (std::vector<std::string>{"starting", "completed"}));
  EXPECT_FALSE(r.recorder.log.back().flag);
  EXPECT_EQ(r.recorder.log.back().id, r.recorder.log.front().id);
  LPWSTR source = nullptr;
  ASSERT_EQ(S_OK, r.webView->get_Source(&source));
  EXPECT_EQ(Utf8(source), Utf8(first));
  CoTaskMemFree(source);
}

// A text the runtime returns is the caller's, one block each, which the
// caller frees; a text handed to a handler stays the runtime's.
inline void ReturnedTextsBelongToTheCaller(RuntimeUnderContract& r) {
  NavigateAndWait(r, r.driver->PageAddress("Owned"));
  const int64_t live = CoTaskMemLiveBlocks();
  LPWSTR source = nullptr;
  LPWSTR title = nullptr;
  LPWSTR version = nullptr;
  ASSERT_EQ(S_OK, r.webView->get_Source(&source));
  ASSERT_EQ(S_OK, r.webView->get_DocumentTitle(&title));
  ASSERT_EQ(S_OK, r.environment->get_BrowserVersionString(&version));
  ASSERT_TRUE(source && title && version);
  EXPECT_EQ(CoTaskMemLiveBlocks(), live + 3);
  EXPECT_FALSE(Utf8(version).empty());
  CoTaskMemFree(source);
  CoTaskMemFree(title);
  CoTaskMemFree(version);
  EXPECT_EQ(CoTaskMemLiveBlocks(), live);

  bool done = false;
  std::string json;
  ASSERT_EQ(S_OK,
            r.webView->ExecuteScript(u"1 + 1",
                                     Callback<ICoreWebView2ExecuteScriptCompletedHandler>([&](HRESULT, LPCWSTR result) {
                                       json = result ? Utf8(result) : std::string();
                                       done = true;
                                       return S_OK;
                                     }).Get()));
  ASSERT_TRUE(r.driver->Until([&] { return done; }));
  EXPECT_EQ(json, "2");
  EXPECT_EQ(CoTaskMemLiveBlocks(), live) << "the result text is the runtime's to free";
}

// Once closed, the web view, its controller and its settings refuse every
// call with the invalid-state error and hand out nothing; removing a
// registration is still safe. A closed web view raises no more events.
inline void ClosedWebViewRefusesEveryCall(RuntimeUnderContract& r) {
  NavigateAndWait(r, r.driver->PageAddress("Before"));
  ComPtr<ICoreWebView2Settings> settings;
  ASSERT_EQ(S_OK, r.webView->get_Settings(&settings));
  EventRegistrationToken token{};
  ASSERT_EQ(S_OK, r.webView->add_NavigationStarting(Callback<ICoreWebView2NavigationStartingEventHandler>(
                                                        [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*) {
                                                          return S_OK;
                                                        })
                                                        .Get(),
                                                    &token));
  ASSERT_EQ(S_OK, r.controller->Close());
  r.recorder.log.clear();
  const int64_t live = CoTaskMemLiveBlocks();
  LPWSTR text = nullptr;  // as every caller starts it: a refusal leaves it so
  const HRESULT bad = HRESULT_INVALID_STATE;
  EXPECT_EQ(bad, r.webView->get_Source(&text));
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(bad, r.webView->Navigate(r.driver->PageAddress("After").c_str()));
  EXPECT_EQ(bad, r.webView->NavigateToString(u"<p>after</p>"));
  EXPECT_EQ(bad, r.webView->ExecuteScript(u"1", nullptr));
  EXPECT_EQ(bad, r.webView->Reload());
  ComPtr<ICoreWebView2Settings> later;
  EXPECT_EQ(bad, r.webView->get_Settings(&later));
  EXPECT_FALSE(later);
  EventRegistrationToken second{};
  EXPECT_EQ(bad,
            r.webView->add_SourceChanged(Callback<ICoreWebView2SourceChangedEventHandler>(
                                             [](ICoreWebView2*, ICoreWebView2SourceChangedEventArgs*) { return S_OK; })
                                             .Get(),
                                         &second));
  RECT bounds{};
  EXPECT_EQ(bad, r.controller->get_Bounds(&bounds));
  EXPECT_EQ(bad, r.controller->put_ZoomFactor(2.0));
  ComPtr<ICoreWebView2> webView;
  EXPECT_EQ(bad, r.controller->get_CoreWebView2(&webView));
  EXPECT_FALSE(webView);
  BOOL value = TRUE;
  EXPECT_EQ(bad, settings->get_IsStatusBarEnabled(&value));
  EXPECT_EQ(bad, settings->put_IsStatusBarEnabled(FALSE));
  EXPECT_EQ(bad, settings->put_AreDevToolsEnabled(FALSE));
  EXPECT_EQ(bad, settings->put_AreDefaultScriptDialogsEnabled(FALSE));
  // The result is the runtime's (the engine refuses, the double does not); the
  // control ignores it and needs only that the call is safe.
  r.webView->remove_NavigationStarting(token);
  EXPECT_EQ(CoTaskMemLiveBlocks(), live);
  EXPECT_TRUE(r.recorder.log.empty()) << "a closed web view raised an event";
}

}  // namespace contract

struct ContractCase {
  const char* name;
  void (*run)(RuntimeUnderContract&);
};

inline void PrintTo(const ContractCase& c, std::ostream* os) { *os << c.name; }

inline const ContractCase kRuntimeContract[] = {
    {"CreationChainGivesAWebViewWithSettings", contract::CreationChainGivesAWebViewWithSettings},
    {"NavigationEventsComeInOrder", contract::NavigationEventsComeInOrder},
    {"CancelledNavigationOnlyCompletes", contract::CancelledNavigationOnlyCompletes},
    {"ReturnedTextsBelongToTheCaller", contract::ReturnedTextsBelongToTheCaller},
    {"ClosedWebViewRefusesEveryCall", contract::ClosedWebViewRefusesEveryCall},
};

class RuntimeContract : public ::testing::TestWithParam<ContractCase> {
 protected:
  void SetUp() override {
    runtime_.driver = MakeRuntimeDriver();
    ASSERT_NO_FATAL_FAILURE(contract::Create(runtime_));
  }
  void TearDown() override {
    if (runtime_.controller) runtime_.controller->Close();
  }
  RuntimeUnderContract runtime_;
};

TEST_P(RuntimeContract, Holds) { GetParam().run(runtime_); }

#define TARNWICK_RUNTIME_CONTRACT(Prefix)                                                  \
  INSTANTIATE_TEST_SUITE_P(Prefix, RuntimeContract, ::testing::ValuesIn(kRuntimeContract), \
                           [](const ::testing::TestParamInfo<ContractCase>& param) {       \
                             return std::string(param.param.name);                         \
                           })
