// The scripted runtime, driven only through the runtime API, as the control
// and the program drive it.
#include <gtest/gtest.h>

#include "base/Streams.h"
#include "support/ScriptedRuntime.h"
#include "support/WebViewEventRecorder.h"
#include "webview/Callback.h"

namespace {

using EnvHandler = ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler;
using ControllerHandler = ICoreWebView2CreateCoreWebView2ControllerCompletedHandler;

// There is one result field per step of the chain: the environment handler, the controller call
// and the controller handler. The ComPtr members hold references, so the created objects stay
// alive after the handlers return.
struct Created {
  HRESULT callResult = S_OK;
  HRESULT environmentResult = S_FALSE;  // S_FALSE: the handler never ran
  HRESULT controllerCallResult = S_FALSE;
  HRESULT controllerResult = S_FALSE;
  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> webView;
};

// Starts the creation chain as the control does; the caller pumps.
void StartCreation(Created& c, const TWebViewEnvironmentOptions& options = {}, HWND parent = 77) {
  // The environment handler starts the controller creation itself, and the controller handler
  // fetches the web view. So if the controller's completion is queued while the first completion
  // is running, one pump finishes both steps. Both lambdas capture c by reference, so c must
  // outlive the pump.
  c.callResult = CreateCoreWebView2EnvironmentWithOptions(
      options, Callback<EnvHandler>([&c, parent](HRESULT hr, ICoreWebView2Environment* env) -> HRESULT {
                 c.environmentResult = hr;
                 c.environment = env;
                 // A null environment ends the chain: the controller call is never made and its
                 // fields stay S_FALSE.
                 if (!env) return S_OK;
                 c.controllerCallResult = env->CreateCoreWebView2Controller(
                     parent, Callback<ControllerHandler>([&c](HRESULT hr2, ICoreWebView2Controller* controller) {
                               c.controllerResult = hr2;
                               c.controller = controller;
                               // A web view is fetched only when a controller was delivered.
                               if (controller) controller->get_CoreWebView2(&c.webView);
                               return S_OK;
                             }).Get());
                 return S_OK;
               }).Get());
}

// A single Pump is enough, since in queued delivery it also runs the controller completion queued
// during the environment's.
Created CreateAll(ScriptedRuntime& rt, const TWebViewEnvironmentOptions& options = {}) {
  Created c;
  StartCreation(c, options);
  rt.Pump();
  return c;
}

// Reads a text property through a pointer to an ICoreWebView2 getter, so one helper serves both
// get_Source and get_DocumentTitle. The getter's HRESULT is not checked.
String TextOf(HRESULT (ICoreWebView2::*getter)(LPWSTR*), ICoreWebView2* w) {
  CoTaskMemText t;
  (w->*getter)(&t);
  return t.Str();
}

class ScriptedRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override { blocks_ = CoTaskMemLiveBlocks(); }
  // Every text the runtime handed out was freed by its taker.
  void TearDown() override { EXPECT_EQ(CoTaskMemLiveBlocks(), blocks_); }

  int64_t blocks_ = 0;
};

// In the default queued delivery, the creation call returns S_OK at once and its handler has not
// run yet, so one delivery is pending. The pump runs two, because the controller creation is
// queued from inside the first. The options are recorded unchanged, and the new web view starts at
// about:blank. Its environment reports the runtime's browser version.
TEST_F(ScriptedRuntimeTest, QueuedCreationWaitsForPumpAndRecordsOptions) {
  ScriptedRuntime rt;
  TWebViewEnvironmentOptions options;
  options.UserDataFolder = u"/tmp/x/CustomCache";
  options.TargetCompatibleBrowserVersion = u"100.0";
  options.AdditionalBrowserArguments = u"--proxy-server=127.0.0.1:9";
  options.BrowserExecutableFolder = u"/opt/engine";
  options.Language = u"ja";
  Created c;
  StartCreation(c, options, 4242);

  EXPECT_EQ(c.callResult, S_OK);
  EXPECT_EQ(c.environmentResult, S_FALSE);
  EXPECT_EQ(rt.PendingCount(), 1u);
  EXPECT_EQ(rt.Pump(), 2);  // the environment's completion, then the controller's queued meanwhile
  EXPECT_EQ(rt.PendingCount(), 0u);

  ASSERT_EQ(rt.EnvironmentRequests().size(), 1u);
  const TWebViewEnvironmentOptions* got = rt.LastEnvironmentRequest();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->UserDataFolder, u"/tmp/x/CustomCache");
  EXPECT_EQ(got->TargetCompatibleBrowserVersion, u"100.0");
  EXPECT_EQ(got->AdditionalBrowserArguments, u"--proxy-server=127.0.0.1:9");
  EXPECT_EQ(got->BrowserExecutableFolder, u"/opt/engine");
  EXPECT_EQ(got->Language, u"ja");

  EXPECT_EQ(c.environmentResult, S_OK);
  EXPECT_EQ(c.controllerResult, S_OK);
  ASSERT_TRUE(c.webView);
  EXPECT_EQ(rt.EnvironmentCount(), 1);
  EXPECT_EQ(rt.ControllerCount(), 1);
  ASSERT_NE(rt.LastWebView(), nullptr);
  // LastWebView is the same object as the interface handed to the program, so tests reach its
  // recording side directly.
  EXPECT_EQ(static_cast<ICoreWebView2*>(rt.LastWebView()), c.webView.Get());
  EXPECT_EQ(rt.LastWebView()->Controller(), c.controller.Get());
  EXPECT_EQ(rt.LastWebView()->ParentWindow(), HWND(4242));
  EXPECT_EQ(TextOf(&ICoreWebView2::get_Source, c.webView.Get()), u"about:blank");

  CoTaskMemText version;
  ASSERT_EQ(c.environment->get_BrowserVersionString(&version), S_OK);
  EXPECT_EQ(version.Str(), rt.BrowserVersion());
}

// Synchronous delivery runs each completion inside the call that would queue it. The whole chain
// therefore finishes within StartCreation and nothing is left to pump.
TEST_F(ScriptedRuntimeTest, SynchronousDeliveryCompletesInsideTheCall) {
  ScriptedRuntime rt;
  rt.SetDelivery(ScriptedRuntime::Delivery::Synchronous);
  Created c;
  StartCreation(c);
  EXPECT_EQ(c.controllerResult, S_OK);
  EXPECT_TRUE(c.webView);
  EXPECT_EQ(rt.PendingCount(), 0u);
  EXPECT_EQ(rt.Pump(), 0);
}

// Each row fails one step, either as the call's return value or through its handler, and shows
// where the chain stops. An in-call failure leaves that step's handler unrun (S_FALSE); a failure
// through the handler leaves the next step unrun. Every row records exactly one environment
// request.
TEST_F(ScriptedRuntimeTest, CreationFailures) {
  const HRESULT kMissing = HRESULT_FILE_NOT_FOUND;
  struct Case {
    const char* name;
    bool environment;
    ScriptedRuntime::FailMode mode;
    HRESULT call, envResult, controllerCall, controllerResult;
  };
  const Case cases[] = {
      {"environment in call", true, ScriptedRuntime::FailMode::InCall, kMissing, S_FALSE, S_FALSE, S_FALSE},
      {"environment via handler", true, ScriptedRuntime::FailMode::ThroughHandler, S_OK, kMissing, S_FALSE, S_FALSE},
      {"controller in call", false, ScriptedRuntime::FailMode::InCall, S_OK, S_OK, kMissing, S_FALSE},
      {"controller via handler", false, ScriptedRuntime::FailMode::ThroughHandler, S_OK, S_OK, S_OK, kMissing},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScriptedRuntime rt;
    if (k.environment)
      rt.FailEnvironmentCreation(kMissing, k.mode);
    else
      rt.FailControllerCreation(kMissing, k.mode);
    Created c = CreateAll(rt);
    EXPECT_EQ(c.callResult, k.call);
    EXPECT_EQ(c.environmentResult, k.envResult);
    EXPECT_EQ(c.controllerCallResult, k.controllerCall);
    EXPECT_EQ(c.controllerResult, k.controllerResult);
    EXPECT_FALSE(c.controller);
    EXPECT_EQ(rt.ControllerCount(), 0);
    // An environment is counted only when its own step succeeded, so a controller failure still
    // leaves one.
    EXPECT_EQ(rt.EnvironmentCount(), k.environment ? 0 : 1);
    EXPECT_EQ(rt.EnvironmentRequests().size(), 1u);

    // Clearing the failure lets the next creation through.
    rt.SucceedCreation();
    Created again = CreateAll(rt);
    EXPECT_EQ(again.controllerResult, S_OK);
    EXPECT_EQ(rt.ControllerCount(), 1);
  }
}

// The runtime provides the creation entry point only while it exists. After it is destroyed the
// call returns HRESULT_FILE_NOT_FOUND and no handler runs.
TEST_F(ScriptedRuntimeTest, FactoryIsInstalledOnlyWhileTheRuntimeLives) {
  {
    ScriptedRuntime rt;
    Created c = CreateAll(rt);
    EXPECT_EQ(c.callResult, S_OK);
  }
  Created none;
  StartCreation(none);
  EXPECT_EQ(none.callResult, HRESULT_FILE_NOT_FOUND);
  EXPECT_EQ(none.environmentResult, S_FALSE);
}

// Objects the program still holds after the runtime is gone keep answering: Navigate and Close
// return S_OK, and creating a controller returns E_UNEXPECTED.
TEST_F(ScriptedRuntimeTest, ObjectsOutlivingTheRuntimeStaySafe) {
  Created c;
  {
    ScriptedRuntime rt;
    // Assigning to a Created declared outside the block keeps references to the objects after the
    // runtime is destroyed.
    c = CreateAll(rt);
    ASSERT_TRUE(c.webView);
    c.controller->put_ZoomFactor(2.0);  // queues a change that will never run
  }
  EXPECT_EQ(c.webView->Navigate(u"http://127.0.0.1/"), S_OK);
  EXPECT_EQ(c.environment->CreateCoreWebView2Controller(1, nullptr), E_UNEXPECTED);
  EXPECT_EQ(c.controller->Close(), S_OK);
}

TEST_F(ScriptedRuntimeTest, RecordsCallsAndControllerState) {
  ScriptedRuntime rt;
  Created c = CreateAll(rt);
  ScriptedWebView& w = *rt.LastWebView();

  EXPECT_EQ(c.webView->Navigate(u"http://127.0.0.1/a"), S_OK);
  EXPECT_EQ(c.webView->Navigate(u"http://127.0.0.1/b"), S_OK);
  EXPECT_EQ(c.webView->NavigateToString(u"<p>x</p>"), S_OK);
  c.webView->GoBack();
  c.webView->GoBack();
  c.webView->GoForward();
  c.webView->Reload();
  c.webView->Stop();
  c.webView->AddWebResourceRequestedFilter(u"*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE);
  c.webView->AddWebResourceRequestedFilter(u"http://*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  c.webView->RemoveWebResourceRequestedFilter(u"*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE);
  EXPECT_EQ(c.webView->Navigate(nullptr), E_INVALIDARG);

  EXPECT_EQ(w.Navigations(), (std::vector<String>{u"http://127.0.0.1/a", u"http://127.0.0.1/b"}));
  EXPECT_EQ(w.NavigatedStrings(), std::vector<String>{u"<p>x</p>"});
  EXPECT_EQ(w.CallCount("GoBack"), 2);
  EXPECT_EQ(w.CallCount("GoForward"), 1);
  EXPECT_EQ(w.CallCount("Reload"), 1);
  EXPECT_EQ(w.CallCount("Stop"), 1);
  EXPECT_EQ(w.CallCount("Navigate"), 2);
  EXPECT_EQ(w.Attempts("Navigate"), 3);
  EXPECT_EQ(w.FiltersAdded().size(), 2u);
  ASSERT_EQ(w.Filters().size(), 1u);
  EXPECT_EQ(w.Filters()[0].uri, u"http://*");

  // Bounds read back as written, and each write is logged once.
  RECT r{1, 2, 300, 400};
  c.controller->put_Bounds(r);
  RECT back;
  c.controller->get_Bounds(&back);
  EXPECT_EQ(back, r);
  EXPECT_EQ(w.BoundsWrites().size(), 1u);
  c.controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT);
  ASSERT_EQ(w.FocusMoves().size(), 1u);
  EXPECT_EQ(w.FocusMoves()[0], COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT);

  // A zoom change is told later, through the controller's event.
  double told = 0;
  // sender starts null, so the check shows the event passed the controller itself.
  ICoreWebView2Controller* sender = nullptr;
  EventRegistrationToken t;
  // The handler reads the zoom back from the sender. told stays 0 until the pump delivers the
  // change, and the refused factor of 0 is neither delivered nor logged.
  c.controller->add_ZoomFactorChanged(
      Callback<ICoreWebView2ZoomFactorChangedEventHandler>([&](ICoreWebView2Controller* s, IUnknown*) {
        sender = s;
        return s->get_ZoomFactor(&told);
      }).Get(),
      &t);
  EXPECT_EQ(c.controller->put_ZoomFactor(1.5), S_OK);
  EXPECT_EQ(c.controller->put_ZoomFactor(0), E_INVALIDARG);
  EXPECT_EQ(told, 0);
  rt.Pump();
  EXPECT_EQ(told, 1.5);
  EXPECT_EQ(sender, c.controller.Get());
  EXPECT_EQ(w.ZoomWrites(), std::vector<double>{1.5});

  // After Close only unsubscribing is still accepted.
  EXPECT_EQ(c.controller->Close(), S_OK);
  EXPECT_TRUE(w.IsClosed());
  // After Close, calls fail with HRESULT_INVALID_STATE and are not recorded, so Navigations stays
  // at 2; removing a handler still succeeds.
  EXPECT_EQ(c.webView->Navigate(u"http://127.0.0.1/c"), HRESULT_INVALID_STATE);
  EXPECT_EQ(c.controller->remove_ZoomFactorChanged(t), S_OK);
  EXPECT_EQ(w.HandlerCount("ZoomFactorChanged"), 0);
  EXPECT_EQ(w.Navigations().size(), 2u);
}

// A new settings object reads TRUE for the three flags checked. Writes land in the web view's
// stored values, and a second settings object reads them, so both objects see one store.
TEST_F(ScriptedRuntimeTest, SettingsStartAtTheDefaultsAndKeepWrites) {
  ScriptedRuntime rt;
  Created c = CreateAll(rt);
  ComPtr<ICoreWebView2Settings> s;
  ASSERT_EQ(c.webView->get_Settings(&s), S_OK);
  BOOL v = FALSE;
  s->get_AreDefaultScriptDialogsEnabled(&v);
  EXPECT_EQ(v, TRUE);
  s->get_AreDevToolsEnabled(&v);
  EXPECT_EQ(v, TRUE);
  s->get_IsStatusBarEnabled(&v);
  EXPECT_EQ(v, TRUE);

  s->put_IsStatusBarEnabled(FALSE);
  s->put_AreDefaultScriptDialogsEnabled(FALSE);
  const ScriptedSettingsValues& values = rt.LastWebView()->Settings();
  EXPECT_EQ(values.IsStatusBarEnabled, FALSE);
  EXPECT_EQ(values.AreDefaultScriptDialogsEnabled, FALSE);
  EXPECT_EQ(values.AreDevToolsEnabled, TRUE);
  // A second settings object sees the same web view.
  ComPtr<ICoreWebView2Settings> s2;
  c.webView->get_Settings(&s2);
  s2->get_IsStatusBarEnabled(&v);
  EXPECT_EQ(v, FALSE);
}

// Three ways to inject a failure are tested. FailNext on a web view fails its next call only. Fail
// keeps failing until ClearFailures. FailNext on the runtime reaches calls on the web view, its
// settings and its environment. A failed call is not recorded: Navigations holds only the second
// address and GoBack counts one call.
TEST_F(ScriptedRuntimeTest, FailuresOnceStickyAndRuntimeWide) {
  ScriptedRuntime rt;
  Created c = CreateAll(rt);
  ScriptedWebView& w = *rt.LastWebView();

  w.FailNext("Navigate", E_ACCESSDENIED);
  EXPECT_EQ(c.webView->Navigate(u"http://127.0.0.1/1"), E_ACCESSDENIED);
  EXPECT_EQ(c.webView->Navigate(u"http://127.0.0.1/2"), S_OK);
  EXPECT_EQ(w.Navigations(), std::vector<String>{u"http://127.0.0.1/2"});

  w.Fail("GoBack", E_FAIL);
  EXPECT_EQ(c.webView->GoBack(), E_FAIL);
  EXPECT_EQ(c.webView->GoBack(), E_FAIL);
  w.ClearFailures();
  EXPECT_EQ(c.webView->GoBack(), S_OK);
  EXPECT_EQ(w.CallCount("GoBack"), 1);

  // A failed text getter hands out nothing.
  rt.FailNext("get_Source", E_FAIL);
  // The out pointer starts non-null, so the check shows the failing getter wrote null into it.
  LPWSTR text = reinterpret_cast<LPWSTR>(1);
  EXPECT_EQ(c.webView->get_Source(&text), E_FAIL);
  EXPECT_EQ(text, nullptr);

  rt.FailNext("put_IsStatusBarEnabled", E_FAIL);
  ComPtr<ICoreWebView2Settings> s;
  c.webView->get_Settings(&s);
  EXPECT_EQ(s->put_IsStatusBarEnabled(FALSE), E_FAIL);
  // The refused write leaves the stored flag at its default, TRUE.
  EXPECT_EQ(w.Settings().IsStatusBarEnabled, TRUE);

  rt.FailNext("CreateWebResourceResponse", E_OUTOFMEMORY);
  ComPtr<ICoreWebView2WebResourceResponse> response;
  EXPECT_EQ(c.environment->CreateWebResourceResponse(nullptr, 403, u"Blocked", u"", &response), E_OUTOFMEMORY);
  EXPECT_FALSE(response);
  EXPECT_TRUE(rt.ResponsesCreated().empty());

  // A refused subscription registers no handler.
  rt.Fail("add_NavigationStarting", E_FAIL);
  EventRegistrationToken t{};
  EXPECT_EQ(c.webView->add_NavigationStarting(
                Callback<ICoreWebView2NavigationStartingEventHandler>([](ICoreWebView2*,
                                                                         ICoreWebView2NavigationStartingEventArgs*) {
                  return S_OK;
                }).Get(),
                &t),
            E_FAIL);
  EXPECT_EQ(w.HandlerCount("NavigationStarting"), 0);
}

// A handler as the program writes one: reads the address, frees it, decides.
struct NavHandlerCase {
  const char* name;
  bool userInitiated;
  NavOptions options;
  bool handlerCancels;
  std::optional<BOOL> cancel;
  std::vector<BOOL> writes;
  std::vector<std::string> calls;
};

// In each case the options choose which argument call fails, and handlerCancels makes the handler
// cancel. cancel is the value the runtime ends with, nullopt when no write took. writes lists
// every put_Cancel value tried, and calls lists the argument methods in order. A refused
// put_Cancel still appears in writes and calls but leaves cancel unset. When get_Uri fails the
// handler stops at once, so seenUri stays empty and the gesture is not compared.
TEST_F(ScriptedRuntimeTest, NavigationStartingReportsWhatTheHandlerDid) {
  // clang-format off
  const NavHandlerCase cases[] = {
      {"allowed", true, {}, false, std::nullopt, {}, {"get_Uri", "get_IsUserInitiated"}},
      {"cancelled", false, {}, true, TRUE, {TRUE}, {"get_Uri", "get_IsUserInitiated", "put_Cancel"}},
      {"put_Cancel refused", false, {.failPutCancel = true}, true, std::nullopt, {TRUE},
       {"get_Uri", "get_IsUserInitiated", "put_Cancel"}},
      {"address unreadable", true, {.failGetUri = true}, true, std::nullopt, {}, {"get_Uri"}},
      {"gesture unreadable", true, {.failGetIsUserInitiated = true}, true, std::nullopt, {},
       {"get_Uri", "get_IsUserInitiated"}},
  };
  // clang-format on
  for (const NavHandlerCase& k : cases) {
    SCOPED_TRACE(k.name);
    ScriptedRuntime rt;
    Created c = CreateAll(rt);
    String seenUri;
    // -1 is neither TRUE nor FALSE, so the later check shows the getter really wrote the value.
    BOOL seenGesture = -1;
    EventRegistrationToken t;
    c.webView->add_NavigationStarting(Callback<ICoreWebView2NavigationStartingEventHandler>(
                                          [&](ICoreWebView2*,
                                              ICoreWebView2NavigationStartingEventArgs* args) -> HRESULT {
                                            CoTaskMemText uri;
                                            if (FAILED(args->get_Uri(&uri))) return S_OK;
                                            seenUri = uri.Str();
                                            if (FAILED(args->get_IsUserInitiated(&seenGesture))) return S_OK;
                                            if (k.handlerCancels) args->put_Cancel(TRUE);
                                            return S_OK;
                                          })
                                          .Get(),
                                      &t);
    NavStartResult r = rt.LastWebView()->RaiseNavigationStarting(u"http://127.0.0.1/n", k.userInitiated, k.options);
    EXPECT_EQ(r.handlersCalled, 1);
    EXPECT_EQ(r.cancel, k.cancel);
    EXPECT_EQ(r.cancelWrites, k.writes);
    EXPECT_EQ(r.calls, k.calls);
    EXPECT_EQ(seenUri, k.options.failGetUri ? u"" : u"http://127.0.0.1/n");
    if (!k.options.failGetUri && !k.options.failGetIsUserInitiated) {
      EXPECT_EQ(seenGesture, k.userInitiated ? TRUE : FALSE);
    }
  }
}

// Each registration gets its own token, and removing by token takes out only that handler.
// Handlers run in registration order. The third removes handler 1 during the raise, after handler
// 1 has already run, so all three run once and two remain.
TEST_F(ScriptedRuntimeTest, TokensRemoveTheirOwnHandlerOnly) {
  ScriptedRuntime rt;
  Created c = CreateAll(rt);
  ScriptedWebView& w = *rt.LastWebView();
  std::vector<int> order;
  EventRegistrationToken t1, t2, t3;
  auto handler = [&](int id) {
    return Callback<ICoreWebView2HistoryChangedEventHandler>([&order, id](ICoreWebView2*, IUnknown*) {
      order.push_back(id);
      return S_OK;
    });
  };
  c.webView->add_HistoryChanged(handler(1).Get(), &t1);
  c.webView->add_HistoryChanged(handler(2).Get(), &t2);
  // The third removes the second while the raise runs... but runs after it.
  c.webView->add_HistoryChanged(Callback<ICoreWebView2HistoryChangedEventHandler>([&](ICoreWebView2* s, IUnknown*) {
                                  order.push_back(3);
                                  return s->remove_HistoryChanged(t1);
                                }).Get(),
                                &t3);
  EXPECT_NE(t1.value, t2.value);
  EXPECT_EQ(w.HandlerCount("HistoryChanged"), 3);
  // The raise returns the number of handlers it called.
  EXPECT_EQ(w.RaiseHistoryChanged(), 3);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(w.HandlerCount("HistoryChanged"), 2);

  c.webView->remove_HistoryChanged(t2);
  order.clear();
  // Once handler 2's token is removed, only the third handler is left.
  EXPECT_EQ(w.RaiseHistoryChanged(), 1);
  EXPECT_EQ(order, std::vector<int>{3});
  // An unknown token changes nothing.
  EXPECT_EQ(c.webView->remove_HistoryChanged(EventRegistrationToken{12345}), S_OK);
  EXPECT_EQ(w.HandlerCount("HistoryChanged"), 1);
}

// The first handler removes the second during the raise. A handler removed before its turn is
// skipped, so the raise calls one handler.
TEST_F(ScriptedRuntimeTest, HandlerRemovedDuringARaiseIsNotCalled) {
  ScriptedRuntime rt;
  Created c = CreateAll(rt);
  int secondRan = 0;
  EventRegistrationToken t1, t2;
  c.webView->add_WindowCloseRequested(Callback<ICoreWebView2WindowCloseRequestedEventHandler>([&](ICoreWebView2* s,
                                                                                                  IUnknown*) {
                                        return s->remove_WindowCloseRequested(t2);
                                      }).Get(),
                                      &t1);
  c.webView->add_WindowCloseRequested(Callback<ICoreWebView2WindowCloseRequestedEventHandler>([&](ICoreWebView2*,
                                                                                                  IUnknown*) {
                                        ++secondRan;
                                        return S_OK;
                                      }).Get(),
                                      &t2);
  EXPECT_EQ(rt.LastWebView()->RaiseWindowCloseRequested(), 1);
  EXPECT_EQ(secondRan, 0);
}

// One handler per page event writes its arguments into log as text, so the final log lists each
// raise's values in order. Enum and BOOL values appear as integers, for example the aborted
// connection status as 9 and the render process exit as 1. The second RaiseNavigationCompleted,
// whose third argument is true, reaches only the frame handler, so there is one completed line.
TEST_F(ScriptedRuntimeTest, PageEventsCarryTheirArguments) {
  ScriptedRuntime rt;
  Created c = CreateAll(rt);
  ScriptedWebView& w = *rt.LastWebView();
  std::vector<String> log;
  // One token variable is reused for every registration because none of them is removed.
  EventRegistrationToken t;
  c.webView->add_NavigationCompleted(
      Callback<ICoreWebView2NavigationCompletedEventHandler>([&](ICoreWebView2*,
                                                                 ICoreWebView2NavigationCompletedEventArgs* a) {
        BOOL ok = FALSE;
        COREWEBVIEW2_WEB_ERROR_STATUS st{};
        UINT64 id = 0;
        a->get_IsSuccess(&ok);
        a->get_WebErrorStatus(&st);
        a->get_NavigationId(&id);
        log.push_back(u"completed " + IntToStr(ok) + u" " + IntToStr(st) + u" " + IntToStr(static_cast<int64_t>(id)));
        return S_OK;
      }).Get(),
      &t);
  c.webView->add_FrameNavigationCompleted(
      Callback<ICoreWebView2NavigationCompletedEventHandler>([&](ICoreWebView2*,
                                                                 ICoreWebView2NavigationCompletedEventArgs*) {
        log.push_back(u"frame completed");
        return S_OK;
      }).Get(),
      &t);
  c.webView->add_ContentLoading(
      Callback<ICoreWebView2ContentLoadingEventHandler>([&](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs* a) {
        BOOL err = FALSE;
        UINT64 id = 0;
        a->get_IsErrorPage(&err);
        a->get_NavigationId(&id);
        log.push_back(u"loading " + IntToStr(err) + u" " + IntToStr(static_cast<int64_t>(id)));
        return S_OK;
      }).Get(),
      &t);
  c.webView->add_SourceChanged(
      Callback<ICoreWebView2SourceChangedEventHandler>([&](ICoreWebView2* s, ICoreWebView2SourceChangedEventArgs* a) {
        BOOL nd = FALSE;
        a->get_IsNewDocument(&nd);
        log.push_back(u"source " + IntToStr(nd) + u" " + TextOf(&ICoreWebView2::get_Source, s));
        return S_OK;
      }).Get(),
      &t);
  c.webView->add_DocumentTitleChanged(Callback<ICoreWebView2DocumentTitleChangedEventHandler>([&](ICoreWebView2* s,
                                                                                                  IUnknown*) {
                                        log.push_back(u"title " + TextOf(&ICoreWebView2::get_DocumentTitle, s));
                                        return S_OK;
                                      }).Get(),
                                      &t);
  c.webView->add_ContainsFullScreenElementChanged(
      Callback<ICoreWebView2ContainsFullScreenElementChangedEventHandler>([&](ICoreWebView2* s, IUnknown*) {
        BOOL fs = FALSE;
        s->get_ContainsFullScreenElement(&fs);
        log.push_back(u"fullscreen " + IntToStr(fs));
        return S_OK;
      }).Get(),
      &t);
  c.webView->add_ProcessFailed(
      Callback<ICoreWebView2ProcessFailedEventHandler>([&](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* a) {
        COREWEBVIEW2_PROCESS_FAILED_KIND k{};
        a->get_ProcessFailedKind(&k);
        log.push_back(u"failed " + IntToStr(k));
        return S_OK;
      }).Get(),
      &t);
  c.webView->add_WebMessageReceived(
      Callback<ICoreWebView2WebMessageReceivedEventHandler>([&](ICoreWebView2*,
                                                                ICoreWebView2WebMessageReceivedEventArgs* a) {
        CoTaskMemText json, text;
        a->get_WebMessageAsJson(&json);
        // TryGetWebMessageAsString fails when the raise gave no string, and the log then shows
        // (none).
        HRESULT hr = a->TryGetWebMessageAsString(&text);
        log.push_back(u"message " + json.Str() + u" " + (SUCCEEDED(hr) ? text.Str() : u"(none)"));
        return S_OK;
      }).Get(),
      &t);

  w.RaiseContentLoading(7, true);
  w.SetSource(u"http://127.0.0.1/s");
  w.RaiseSourceChanged(false);
  EXPECT_EQ(w.RaiseDocumentTitleChanged(u"T"), 1);
  w.RaiseContainsFullScreenElementChanged(true);
  w.RaiseProcessFailed(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
  w.RaiseNavigationCompleted(false, COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED, false, 7);
  w.RaiseNavigationCompleted(true, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, true);
  ScriptedRaise m = w.RaiseWebMessageReceived(u"{\"a\":1}");
  w.RaiseWebMessageReceived(u"\"hi\"", u"hi");
  // The first message's raise lists both argument calls in order, although the string read failed.
  EXPECT_EQ(m.calls, (std::vector<std::string>{"get_WebMessageAsJson", "TryGetWebMessageAsString"}));

  EXPECT_EQ(log, (std::vector<String>{u"loading 1 7", u"source 0 http://127.0.0.1/s", u"title T", u"fullscreen 1",
                                      u"failed 1", u"completed 0 9 7", u"frame completed", u"message {\"a\":1} (none)",
                                      u"message \"hi\" hi"}));
  EXPECT_EQ(w.DocumentTitle(), u"T");
}

// RunNavigation plays a whole navigation through the handlers. An allowed one fires starting,
// source and completed, and changes Source. One the handler cancels fires only starting and
// completed, with an operation-canceled status, and leaves Source unchanged. Each run gets its own
// navigation ID. Names is given content and history, which the compared lists leave out.
TEST_F(ScriptedRuntimeTest, RunNavigationFollowsTheHandlersDecision) {
  ScriptedRuntime rt;
  Created c = CreateAll(rt);
  ScriptedWebView& w = *rt.LastWebView();
  WebViewEventRecorder recorder;
  recorder.Attach(c.webView.Get());
  recorder.onStarting = [](ICoreWebView2NavigationStartingEventArgs* a) {
    CoTaskMemText uri;
    a->get_Uri(&uri);
    if (uri.Str().find(u"blocked") != String::npos) a->put_Cancel(TRUE);
  };
  auto events = [&] { return recorder.Names({"content", "history"}); };

  NavStartResult ok = w.RunNavigation(u"http://127.0.0.1/fine", true);
  EXPECT_EQ(events(), (std::vector<std::string>{"starting", "source", "completed"}));
  EXPECT_EQ(w.Source(), u"http://127.0.0.1/fine");

  recorder.log.clear();
  NavStartResult no = w.RunNavigation(u"http://127.0.0.1/blocked", true);
  EXPECT_EQ(no.cancel, TRUE);
  EXPECT_NE(no.navigationId, ok.navigationId);
  EXPECT_EQ(events(), (std::vector<std::string>{"starting", "completed"}));
  EXPECT_EQ(recorder.log.back().status, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
  EXPECT_EQ(w.Source(), u"http://127.0.0.1/fine");

  // With auto-navigation a Navigate call runs the navigation when delivered.
  rt.SetAutoNavigate(true);
  recorder.log.clear();
  c.webView->Navigate(u"http://127.0.0.1/auto");
  // The Navigate call raises nothing by itself; the navigation runs only when the pump delivers
  // it.
  EXPECT_TRUE(recorder.log.empty());
  rt.Pump();
  EXPECT_EQ(events(), (std::vector<std::string>{"starting", "source", "completed"}));
  EXPECT_EQ(w.Source(), u"http://127.0.0.1/auto");
}

// NewWindowRequested reports handled only when put_Handled succeeded. It is nullopt when the
// handler never wrote it, and nullopt again when the write was refused, though that call is
// logged. The permission handler reads the address, kind and gesture, then answers ALLOW for the
// camera and DENY otherwise. A failed read, or a failed put_State, leaves the state unset, while
// the handler still counts as called.
TEST_F(ScriptedRuntimeTest, NewWindowAndPermissionAnswers) {
  ScriptedRuntime rt;
  Created c = CreateAll(rt);
  ScriptedWebView& w = *rt.LastWebView();
  EventRegistrationToken t;
  bool refuse = true;
  c.webView->add_NewWindowRequested(
      Callback<ICoreWebView2NewWindowRequestedEventHandler>([&](ICoreWebView2*,
                                                                ICoreWebView2NewWindowRequestedEventArgs* a) {
        if (refuse) a->put_Handled(TRUE);
        return S_OK;
      }).Get(),
      &t);
  EXPECT_EQ(w.RaiseNewWindowRequested(u"http://127.0.0.1/pop", true).handled, TRUE);
  refuse = false;
  NewWindowResult untouched = w.RaiseNewWindowRequested(u"http://127.0.0.1/pop", true);
  EXPECT_EQ(untouched.handled, std::nullopt);
  EXPECT_TRUE(untouched.calls.empty());
  refuse = true;
  NewWindowResult refused = w.RaiseNewWindowRequested(u"http://127.0.0.1/pop", false, {.failPutHandled = true});
  EXPECT_EQ(refused.handled, std::nullopt);
  EXPECT_EQ(refused.calls, std::vector<std::string>{"put_Handled"});

  String question;
  c.webView->add_PermissionRequested(
      Callback<ICoreWebView2PermissionRequestedEventHandler>([&](ICoreWebView2*,
                                                                 ICoreWebView2PermissionRequestedEventArgs* a) {
        CoTaskMemText uri;
        COREWEBVIEW2_PERMISSION_KIND kind{};
        BOOL gesture = FALSE;
        if (FAILED(a->get_Uri(&uri))) return S_OK;
        if (FAILED(a->get_PermissionKind(&kind))) return S_OK;
        if (FAILED(a->get_IsUserInitiated(&gesture))) return S_OK;
        question = uri.Str() + u" " + IntToStr(kind) + u" " + IntToStr(gesture);
        a->put_State(kind == COREWEBVIEW2_PERMISSION_KIND_CAMERA ? COREWEBVIEW2_PERMISSION_STATE_ALLOW
                                                                 : COREWEBVIEW2_PERMISSION_STATE_DENY);
        return S_OK;
      }).Get(),
      &t);
  PermissionResult cam = w.RaisePermissionRequested(u"http://127.0.0.1/p", COREWEBVIEW2_PERMISSION_KIND_CAMERA, true);
  EXPECT_EQ(cam.state, COREWEBVIEW2_PERMISSION_STATE_ALLOW);
  // The question joins the address with the kind and the gesture as integers; the camera kind
  // shows as 2 and TRUE as 1.
  EXPECT_EQ(question, u"http://127.0.0.1/p 2 1");
  EXPECT_EQ(cam.calls, (std::vector<std::string>{"get_Uri", "get_PermissionKind", "get_IsUserInitiated", "put_State"}));
  EXPECT_EQ(w.RaisePermissionRequested(u"u", COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION, false).state,
            COREWEBVIEW2_PERMISSION_STATE_DENY);

  // clang-format off
  const PermissionOptions failing[] = {
      {.failGetUri = true}, {.failGetPermissionKind = true}, {.failGetIsUserInitiated = true}};
  // clang-format on
  for (const PermissionOptions& o : failing) {
    PermissionResult r = w.RaisePermissionRequested(u"u", COREWEBVIEW2_PERMISSION_KIND_CAMERA, true, o);
    EXPECT_EQ(r.state, std::nullopt);
    EXPECT_EQ(r.handlersCalled, 1);
  }
  EXPECT_EQ(w.RaisePermissionRequested(u"u", COREWEBVIEW2_PERMISSION_KIND_CAMERA, true, {.failPutState = true}).state,
            std::nullopt);
}

// The handler accepts only a prompt whose result text was written. A refused put_ResultText leaves
// the dialog unaccepted with no result text. An alert stops after the four reads. A failed
// get_Message ends the || chain early, so only three calls are logged.
TEST_F(ScriptedRuntimeTest, ScriptDialogRecordsAcceptanceResultTextAndOrder) {
  ScriptedRuntime rt;
  Created c = CreateAll(rt);
  ScriptedWebView& w = *rt.LastWebView();
  String seen;
  EventRegistrationToken t;
  // As a prompt handler: reads all four, then the result text, and accepts only if that worked.
  c.webView->add_ScriptDialogOpening(
      Callback<ICoreWebView2ScriptDialogOpeningEventHandler>([&](ICoreWebView2*,
                                                                 ICoreWebView2ScriptDialogOpeningEventArgs* a) {
        CoTaskMemText uri, message, def;
        COREWEBVIEW2_SCRIPT_DIALOG_KIND kind{};
        if (FAILED(a->get_Uri(&uri)) || FAILED(a->get_Kind(&kind)) || FAILED(a->get_Message(&message)) ||
            FAILED(a->get_DefaultText(&def)))
          return S_OK;
        seen = uri.Str() + u"|" + message.Str() + u"|" + def.Str();
        if (kind == COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT && SUCCEEDED(a->put_ResultText(u"edited"))) a->Accept();
        return S_OK;
      }).Get(),
      &t);
  ScriptDialogResult ok =
      w.RaiseScriptDialogOpening(u"http://127.0.0.1/d", COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT, u"Name?", u"Bob");
  EXPECT_TRUE(ok.accepted);
  EXPECT_EQ(ok.resultText, u"edited");
  EXPECT_EQ(seen, u"http://127.0.0.1/d|Name?|Bob");
  EXPECT_EQ(ok.calls, (std::vector<std::string>{"get_Uri", "get_Kind", "get_Message", "get_DefaultText",
                                                "put_ResultText", "Accept"}));

  ScriptDialogResult refused =
      w.RaiseScriptDialogOpening(u"u", COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT, u"m", u"d", {.failPutResultText = true});
  EXPECT_FALSE(refused.accepted);
  EXPECT_EQ(refused.resultText, std::nullopt);

  ScriptDialogResult alert = w.RaiseScriptDialogOpening(u"u", COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT, u"m", u"");
  EXPECT_FALSE(alert.accepted);
  EXPECT_EQ(alert.calls.size(), 4u);

  ScriptDialogResult unread =
      w.RaiseScriptDialogOpening(u"u", COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT, u"m", u"d", {.failGetMessage = true});
  EXPECT_FALSE(unread.accepted);
  EXPECT_EQ(unread.calls, (std::vector<std::string>{"get_Uri", "get_Kind", "get_Message"}));
}

// The handler answers image requests with a 403 response made by the runtime and leaves other
// contexts alone. The response records its status, reason, empty headers, no content, and that the
// runtime made it. When the context read or the response creation fails, no response is put, and a
// failed creation adds nothing to ResponsesCreated.
TEST_F(ScriptedRuntimeTest, WebResourceResponses) {
  ScriptedRuntime rt;
  Created c = CreateAll(rt);
  ScriptedWebView& w = *rt.LastWebView();
  // The environment is captured by ComPtr value, so the handler holds its own reference to it.
  ComPtr<ICoreWebView2Environment> env = c.environment;
  EventRegistrationToken t;
  c.webView->add_WebResourceRequested(
      Callback<ICoreWebView2WebResourceRequestedEventHandler>([env](ICoreWebView2*,
                                                                    ICoreWebView2WebResourceRequestedEventArgs* a) {
        COREWEBVIEW2_WEB_RESOURCE_CONTEXT ctx{};
        if (FAILED(a->get_ResourceContext(&ctx))) return S_OK;
        if (ctx != COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE) return S_OK;
        ComPtr<ICoreWebView2WebResourceResponse> r;
        if (SUCCEEDED(env->CreateWebResourceResponse(nullptr, 403, u"Blocked", u"", &r))) a->put_Response(r.Get());
        return S_OK;
      }).Get(),
      &t);
  WebResourceResult image =
      w.RaiseWebResourceRequested(u"http://127.0.0.1/i.png", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE);
  ASSERT_TRUE(image.response);
  EXPECT_EQ(image.response->statusCode, 403);
  EXPECT_EQ(image.response->reasonPhrase, u"Blocked");
  EXPECT_EQ(image.response->headers, u"");
  EXPECT_FALSE(image.response->hasContent);
  EXPECT_TRUE(image.response->createdByRuntime);
  EXPECT_EQ(image.calls, (std::vector<std::string>{"get_ResourceContext", "put_Response"}));
  ASSERT_EQ(rt.ResponsesCreated().size(), 1u);

  EXPECT_FALSE(
      w.RaiseWebResourceRequested(u"http://127.0.0.1/s.css", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET).response);
  EXPECT_FALSE(w.RaiseWebResourceRequested(u"http://127.0.0.1/i.png", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE,
                                           {.failGetResourceContext = true})
                   .response);
  rt.FailNext("CreateWebResourceResponse", E_FAIL);
  WebResourceResult unanswered =
      w.RaiseWebResourceRequested(u"http://127.0.0.1/i.png", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE);
  EXPECT_FALSE(unanswered.response);
  EXPECT_EQ(unanswered.calls, std::vector<std::string>{"get_ResourceContext"});
  EXPECT_EQ(rt.ResponsesCreated().size(), 1u);
}

// Scripts are recorded in call order, including one sent without a handler, but only scripts with
// a handler wait as pending. CompleteNextScript and CompleteScript answer pending scripts one at a
// time and return false when none is left. A result of nullopt reaches the handler as a null
// pointer.
TEST_F(ScriptedRuntimeTest, ScriptResultsQueuedOrAnswered) {
  ScriptedRuntime rt;
  Created c = CreateAll(rt);
  ScriptedWebView& w = *rt.LastWebView();
  std::vector<std::pair<HRESULT, String>> results;
  auto handler = Callback<ICoreWebView2ExecuteScriptCompletedHandler>([&](HRESULT hr, LPCWSTR json) {
    // A null json pointer is logged as <null>, so it stays distinct from empty text.
    results.emplace_back(hr, json ? String(json) : String(u"<null>"));
    return S_OK;
  });
  c.webView->ExecuteScript(u"first", handler.Get());
  c.webView->ExecuteScript(u"fire and forget", nullptr);
  c.webView->ExecuteScript(u"second", handler.Get());
  EXPECT_EQ(w.PendingScripts(), (std::vector<String>{u"first", u"second"}));
  ASSERT_EQ(w.Scripts().size(), 3u);
  EXPECT_FALSE(w.Scripts()[1].hasHandler);

  EXPECT_TRUE(w.CompleteNextScript(u"\"a\""));
  EXPECT_TRUE(w.CompleteScript(E_FAIL, std::nullopt));
  EXPECT_FALSE(w.CompleteNextScript(u"none left"));
  EXPECT_EQ(results, (std::vector<std::pair<HRESULT, String>>{{S_OK, u"\"a\""}, {E_FAIL, u"<null>"}}));

  // An answer set on the runtime serves web views without their own, through delivery.
  rt.SetScriptAnswer([](const String& s) { return std::pair<HRESULT, String>(S_OK, u"\"" + s + u"\""); });
  results.clear();
  c.webView->ExecuteScript(u"x", handler.Get());
  // A runtime answer is delivered by the pump, not inside ExecuteScript.
  EXPECT_TRUE(results.empty());
  rt.Pump();
  w.SetScriptAnswer([](const String&) { return std::pair<HRESULT, String>(E_ABORT, u"null"); });
  c.webView->ExecuteScript(u"y", handler.Get());
  rt.Pump();
  EXPECT_EQ(results, (std::vector<std::pair<HRESULT, String>>{{S_OK, u"\"x\""}, {E_ABORT, u"null"}}));
  EXPECT_TRUE(w.PendingScripts().empty());
}

// Each capture is recorded at call time with its format and stream. Each CompleteCapturePreview
// answers the next capture in order and returns false when none is left. Only the successful
// completion writes CaptureBytes into its stream; the failed one leaves its stream empty.
TEST_F(ScriptedRuntimeTest, CapturePreviewWritesOnSuccessOnly) {
  ScriptedRuntime rt;
  Created c = CreateAll(rt);
  ScriptedWebView& w = *rt.LastWebView();
  TMemoryStream good, bad;
  std::vector<HRESULT> told;
  auto handler = Callback<ICoreWebView2CapturePreviewCompletedHandler>([&](HRESULT hr) {
    told.push_back(hr);
    return S_OK;
  });
  // soReference makes each adapter refer to the memory stream without owning it, so good and bad
  // remain the test's to read.
  auto goodStream = Make<TStreamAdapter>(&good, soReference);
  auto badStream = Make<TStreamAdapter>(&bad, soReference);
  c.webView->CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_PNG, goodStream.Get(), handler.Get());
  c.webView->CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_JPEG, badStream.Get(), handler.Get());
  ASSERT_EQ(w.Captures().size(), 2u);
  EXPECT_EQ(w.Captures()[1].format, COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_JPEG);
  EXPECT_EQ(w.Captures()[0].stream.Get(), static_cast<IStream*>(goodStream.Get()));
  EXPECT_TRUE(told.empty());

  EXPECT_TRUE(w.CompleteCapturePreview(S_OK));
  EXPECT_TRUE(w.CompleteCapturePreview(E_FAIL));
  EXPECT_FALSE(w.CompleteCapturePreview(S_OK));
  EXPECT_EQ(told, (std::vector<HRESULT>{S_OK, E_FAIL}));
  EXPECT_EQ(good.Bytes(), ScriptedWebView::CaptureBytes());
  EXPECT_EQ(bad.Size(), 0);
}

// Each receiver serves one event name. A handler on the Network receiver gets only that name's
// raises, and a raise for Log finds no handler. After removal the Network raise calls no handler
// either. Every name asked for is recorded in order.
TEST_F(ScriptedRuntimeTest, DevToolsReceiversPerEventName) {
  ScriptedRuntime rt;
  Created c = CreateAll(rt);
  ScriptedWebView& w = *rt.LastWebView();
  std::vector<String> got;
  ComPtr<ICoreWebView2DevToolsProtocolEventReceiver> network, log;
  ASSERT_EQ(c.webView->GetDevToolsProtocolEventReceiver(u"Network.requestWillBeSent", &network), S_OK);
  ASSERT_EQ(c.webView->GetDevToolsProtocolEventReceiver(u"Log.entryAdded", &log), S_OK);
  EXPECT_EQ(w.DevToolsReceiversAsked(), (std::vector<String>{u"Network.requestWillBeSent", u"Log.entryAdded"}));
  auto handler = Callback<ICoreWebView2DevToolsProtocolEventReceivedEventHandler>(
      [&](ICoreWebView2*, ICoreWebView2DevToolsProtocolEventReceivedEventArgs* a) {
        CoTaskMemText json;
        a->get_ParameterObjectAsJson(&json);
        got.push_back(json.Str());
        return S_OK;
      });
  EventRegistrationToken t;
  network->add_DevToolsProtocolEventReceived(handler.Get(), &t);
  EXPECT_EQ(w.DevToolsHandlerCount(u"Network.requestWillBeSent"), 1);
  EXPECT_EQ(w.DevToolsHandlerCount(u"Log.entryAdded"), 0);

  EXPECT_EQ(w.RaiseDevToolsProtocolEvent(u"Log.entryAdded", u"{}").handlersCalled, 0);
  EXPECT_EQ(w.RaiseDevToolsProtocolEvent(u"Network.requestWillBeSent", u"{\"id\":1}").handlersCalled, 1);
  EXPECT_EQ(got, std::vector<String>{u"{\"id\":1}"});

  network->remove_DevToolsProtocolEventReceived(t);
  EXPECT_EQ(w.DevToolsHandlerCount(u"Network.requestWillBeSent"), 0);
  EXPECT_EQ(w.RaiseDevToolsProtocolEvent(u"Network.requestWillBeSent", u"{}").handlersCalled, 0);
}

}  // namespace
