/*
 * Wraps the WebView2 runtime as a control whose creation runs asynchronously from environment to
 * controller to web view. The chain is guarded by state_ and a generation counter, so results from
 * an abandoned attempt are dropped. Most methods forward to webView_ or controller_ when present
 * and fall back to a default or false otherwise. After creation, runtime events are subscribed and
 * turned into the control's On* callbacks, with each subscription kept in registrations_ so
 * UnsubscribeEvents can take them back. Every callback holds a weak reference to life_ and does
 * nothing once the control is destroyed.
 */
#include "webview/EdgeBrowser.h"

#include "base/Exception.h"
#include "webview/Callback.h"

namespace {
// A function-local static, so the sink exists on first use and is shared by every control in the
// process.
std::function<void(std::exception_ptr)>& ExceptionSink() {
  static std::function<void(std::exception_ptr)> sink;
  return sink;
}

// A string that is empty after Trim counts as blank, so such a URI is neither kept pending nor
// navigated to.
bool IsBlank(const String& s) { return Trim(s).empty(); }

// Takes ownership of a runtime-allocated string: it copies the text, then frees the buffer with
// CoTaskMemFree. A null pointer gives an empty String.
String TakeText(LPWSTR p) {
  String s = p ? String(p) : String();
  CoTaskMemFree(p);
  return s;
}
}  // namespace

// Installing an empty function turns reporting off, because HandleEventException checks for it
// before calling.
void SetEdgeBrowserExceptionSink(std::function<void(std::exception_ptr)> sink) { ExceptionSink() = std::move(sink); }

// With no sink installed, the exception is dropped.
void TCustomEdgeBrowser::HandleEventException(std::exception_ptr e) {
  if (ExceptionSink()) ExceptionSink()(e);
}

// One subscription: how to take it back again.
struct TCustomEdgeBrowser::Registration {
  // Captures its own reference to the source and the token, so removal does not depend on webView_
  // or controller_ still being set.
  std::function<void()> remove;
};

// life_ carries no data; it only serves as the liveness token that callbacks hold weakly.
TCustomEdgeBrowser::TCustomEdgeBrowser() : life_(std::make_shared<int>(0)) {}

TCustomEdgeBrowser::~TCustomEdgeBrowser() {
  // Reset before releasing, so any callback raised while the web view closes finds the control
  // already gone.
  life_.reset();
  ReleaseWebView();
}

String TCustomEdgeBrowser::LocationURL() const {
  if (!webView_) return String();
  LPWSTR uri = nullptr;
  if (FAILED(webView_->get_Source(&uri))) return String();
  String s = TakeText(uri);
  // about:blank, compared case-insensitively, is reported as empty, as are a missing web view and
  // a failed read.
  return SameText(s, u"about:blank") ? String() : s;
}

String TCustomEdgeBrowser::DocumentTitle() const {
  if (!webView_) return String();
  LPWSTR title = nullptr;
  if (FAILED(webView_->get_DocumentTitle(&title))) return String();
  return TakeText(title);
}

// With an environment, asks it for the version in use. Otherwise it asks for the installed version
// under browserExecutableFolder_, where an empty folder is passed as null.
String TCustomEdgeBrowser::BrowserVersionInfo() const {
  LPWSTR version = nullptr;
  if (environment_) {
    if (FAILED(environment_->get_BrowserVersionString(&version))) return String();
    return TakeText(version);
  }
  String folder = browserExecutableFolder_;
  if (FAILED(GetAvailableCoreWebView2BrowserVersionString(folder.empty() ? nullptr : folder.c_str(), &version)))
    return String();
  return TakeText(version);
}

UINT TCustomEdgeBrowser::BrowserProcessID() const {
  UINT pid = 0;
  // Stays 0 when there is no web view.
  if (webView_) webView_->get_BrowserProcessId(&pid);
  return pid;
}

double TCustomEdgeBrowser::ZoomFactor() const {
  double z = 1.0;
  // Reports 1.0 when there is no controller.
  if (controller_) controller_->get_ZoomFactor(&z);
  return z;
}

void TCustomEdgeBrowser::SetZoomFactor(double z) {
  // Ignored without a controller; the value is not kept for a later creation.
  if (controller_) controller_->put_ZoomFactor(z);
}

// Message thrown by the status bar properties when no settings object exists.
static const char16_t kNotInitialised[] = u"基礎とする WebView2 コントロールが初期化されていません";

bool TCustomEdgeBrowser::StatusBarEnabled() const {
  // Unlike the other getters, this throws instead of answering a default when the web view has not
  // been created.
  if (!settings_) throw EEdgeError(kNotInitialised);
  BOOL v = FALSE;
  settings_->get_IsStatusBarEnabled(&v);
  return v != FALSE;
}

void TCustomEdgeBrowser::SetStatusBarEnabled(bool v) {
  if (!settings_) throw EEdgeError(kNotInitialised);
  settings_->put_IsStatusBarEnabled(v ? TRUE : FALSE);
}

bool TCustomEdgeBrowser::CanGoBack() const {
  BOOL v = FALSE;
  if (webView_) webView_->get_CanGoBack(&v);
  return v != FALSE;
}

bool TCustomEdgeBrowser::CanGoForward() const {
  BOOL v = FALSE;
  if (webView_) webView_->get_CanGoForward(&v);
  return v != FALSE;
}

bool TCustomEdgeBrowser::CreateWebView() {
  // Refused while an attempt is running or a web view exists; allowed from None or Failed. Returns
  // true only when the runtime accepted the request, and the outcome arrives through
  // OnCreateWebViewCompleted.
  if (state_ == TBrowserControlState::Creating || state_ == TBrowserControlState::Created) return false;
  state_ = TBrowserControlState::Creating;
  // For example, with generation_ at 3 this attempt carries 4. A CloseWebView then raises
  // generation_ to 5, so callbacks carrying 4 are ignored.
  const uint64_t generation = ++generation_;
  TWebViewEnvironmentOptions options;
  options.BrowserExecutableFolder = browserExecutableFolder_;
  options.UserDataFolder = userDataFolder_;
  options.AdditionalBrowserArguments = additionalBrowserArguments_;
  options.Language = language_;
  options.TargetCompatibleBrowserVersion = targetCompatibleBrowserVersion_;
  options.AllowSingleSignOnUsingOSPrimaryAccount = allowSso_;
  std::weak_ptr<int> alive = life_;
  auto handler = Callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      [this, alive, generation](HRESULT hr, ICoreWebView2Environment* env) {
        if (alive.lock()) EnvironmentCompleted(hr, env, generation);
        return S_OK;
      });
  HRESULT hr = CreateCoreWebView2EnvironmentWithOptions(options, handler.Get());
  if (FAILED(hr)) {
    // A failure at once is reported through the same event, inside this call.
    if (generation == generation_ && state_ == TBrowserControlState::Creating) CreationFailed(hr);
    return false;
  }
  return true;
}

void TCustomEdgeBrowser::EnvironmentCompleted(HRESULT hr, ICoreWebView2Environment* env, uint64_t generation) {
  // Results for a stale generation, or after the state has moved on, are ignored.
  if (generation != generation_ || state_ != TBrowserControlState::Creating) return;
  if (FAILED(hr) || !env) {
    // A successful result with a null environment is treated as E_FAIL.
    CreationFailed(FAILED(hr) ? hr : E_FAIL);
    return;
  }
  environment_ = env;
  std::weak_ptr<int> alive = life_;
  auto handler = Callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      [this, alive, generation](HRESULT result, ICoreWebView2Controller* controller) {
        if (alive.lock()) ControllerCompleted(result, controller, generation);
        return S_OK;
      });
  // Uses hostWindow_ as it is at this moment; bounds are applied once the controller exists.
  HRESULT created = env->CreateCoreWebView2Controller(hostWindow_, handler.Get());
  // Same guard as in CreateWebView, in case the callback already ran and settled the attempt.
  if (FAILED(created) && generation == generation_ && state_ == TBrowserControlState::Creating)
    CreationFailed(created);
}

void TCustomEdgeBrowser::ControllerCompleted(HRESULT hr, ICoreWebView2Controller* controller, uint64_t generation) {
  if (generation != generation_ || state_ != TBrowserControlState::Creating) return;
  if (FAILED(hr) || !controller) {
    CreationFailed(FAILED(hr) ? hr : E_FAIL);
    return;
  }
  controller_ = controller;
  HRESULT got = controller_->get_CoreWebView2(&webView_);
  if (FAILED(got) || !webView_) {
    // The controller is closed before CreationFailed releases everything.
    controller_->Close();
    CreationFailed(FAILED(got) ? got : E_FAIL);
    return;
  }
  webView_->get_Settings(&settings_);
  // Applies the bounds recorded by SetHostBounds while creation was running.
  controller_->put_Bounds(hostBounds_);
  controller_->put_IsVisible(TRUE);
  // Marked Created before the event is raised, so the handler can already use the control.
  state_ = TBrowserControlState::Created;
  lastErrorCode_ = S_OK;
  if (OnCreateWebViewCompleted) Guard([&] { OnCreateWebViewCompleted(this, S_OK); });
  // The handler may have closed the web view again.
  if (!webView_) return;
  // Events are subscribed before the pending navigation, so its navigation events reach the
  // handlers. SubscribeEvents clears registrations_ first, so any subscription made inside
  // OnCreateWebViewCompleted is removed again here.
  SubscribeEvents();
  String uri = std::move(pendingUri_);
  // A moved-from String has no guaranteed contents, so it is cleared explicitly.
  pendingUri_.clear();
  if (!IsBlank(uri)) webView_->Navigate(uri.c_str());
}

// Leaves the state Failed, from which CreateWebView may try again. Navigate only starts creation
// from None.
void TCustomEdgeBrowser::CreationFailed(HRESULT hr) {
  ReleaseWebView();
  state_ = TBrowserControlState::Failed;
  lastErrorCode_ = hr;
  if (OnCreateWebViewCompleted) Guard([&] { OnCreateWebViewCompleted(this, hr); });
}

void TCustomEdgeBrowser::ReleaseWebView() {
  // Subscriptions are removed first, then the controller is closed, before all references are
  // dropped. state_ and generation_ are left to the callers.
  UnsubscribeEvents();
  if (controller_) controller_->Close();
  settings_.Reset();
  webView_.Reset();
  controller_.Reset();
  environment_.Reset();
}

void TCustomEdgeBrowser::CloseWebView() {
  // Returning to None lets Navigate start a new creation.
  ++generation_;  // a creation under way is abandoned
  ReleaseWebView();
  state_ = TBrowserControlState::None;
}

void TCustomEdgeBrowser::ReinitializeWebView() {
  String current;
  if (webView_) {
    LPWSTR uri = nullptr;
    // Reads the raw source, so about:blank is kept, unlike in LocationURL. It must be read before
    // CloseWebView drops webView_.
    if (SUCCEEDED(webView_->get_Source(&uri))) current = TakeText(uri);
  }
  CloseWebView();
  // Assigned even when empty, which replaces any URI still pending.
  pendingUri_ = current;
  CreateWebView();
}

bool TCustomEdgeBrowser::Navigate(const String& uri) {
  // With a web view, the result tells whether the runtime accepted the navigation.
  if (webView_) return SUCCEEDED(webView_->Navigate(uri.c_str()));
  // Otherwise a non-blank URI replaces the pending one, and a blank one leaves it as it was. The
  // method returns false because the navigation only runs once creation completes, and a Failed
  // control is not recreated here.
  if (!IsBlank(uri)) pendingUri_ = uri;
  if (state_ == TBrowserControlState::None) CreateWebView();
  return false;
}

bool TCustomEdgeBrowser::NavigateToString(const String& html) {
  return webView_ && SUCCEEDED(webView_->NavigateToString(html.c_str()));
}

bool TCustomEdgeBrowser::GoBack() { return webView_ && SUCCEEDED(webView_->GoBack()); }
bool TCustomEdgeBrowser::GoForward() { return webView_ && SUCCEEDED(webView_->GoForward()); }
bool TCustomEdgeBrowser::Refresh() { return webView_ && SUCCEEDED(webView_->Reload()); }
bool TCustomEdgeBrowser::Stop() { return webView_ && SUCCEEDED(webView_->Stop()); }

bool TCustomEdgeBrowser::ExecuteScript(const String& script) {
  if (!webView_) return false;
  std::weak_ptr<int> alive = life_;
  auto handler = Callback<ICoreWebView2ExecuteScriptCompletedHandler>([this, alive](HRESULT hr, LPCWSTR json) {
    // OnExecuteScript is checked when the script finishes, not when it is started. A null result
    // becomes an empty string.
    if (!alive.lock() || !OnExecuteScript) return S_OK;
    String result = json ? String(json) : String();
    Guard([&] { OnExecuteScript(this, hr, result); });
    return S_OK;
  });
  return SUCCEEDED(webView_->ExecuteScript(script.c_str(), handler.Get()));
}

void TCustomEdgeBrowser::AddWebResourceRequestedFilter(const String& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  // Ignored without a web view. Filters are not stored, so they do not survive
  // ReinitializeWebView.
  if (webView_) webView_->AddWebResourceRequestedFilter(uri.c_str(), context);
}

void TCustomEdgeBrowser::RemoveWebResourceRequestedFilter(const String& uri,
                                                          COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  if (webView_) webView_->RemoveWebResourceRequestedFilter(uri.c_str(), context);
}

// Calling this twice with the same name registers two handlers, and each event is then raised
// twice. The subscription lives in registrations_, so UnsubscribeEvents and ReleaseWebView remove
// it with the others.
void TCustomEdgeBrowser::SubscribeToCDPEvent(const String& eventName) {
  if (!webView_) return;
  ComPtr<ICoreWebView2DevToolsProtocolEventReceiver> receiver;
  if (FAILED(webView_->GetDevToolsProtocolEventReceiver(eventName.c_str(), &receiver)) || !receiver) return;
  std::weak_ptr<int> alive = life_;
  EventRegistrationToken token;
  auto handler = Callback<ICoreWebView2DevToolsProtocolEventReceivedEventHandler>(
      [this, alive, eventName](ICoreWebView2*, ICoreWebView2DevToolsProtocolEventReceivedEventArgs* args) {
        if (!alive.lock() || !OnDevToolsProtocolEventReceived) return S_OK;
        LPWSTR json = nullptr;
        String params;
        if (args && SUCCEEDED(args->get_ParameterObjectAsJson(&json))) params = TakeText(json);
        Guard([&] { OnDevToolsProtocolEventReceived(this, eventName, params); });
        return S_OK;
      });
  if (FAILED(receiver->add_DevToolsProtocolEventReceived(handler.Get(), &token))) return;
  registrations_.push_back(std::make_unique<Registration>(
      Registration{[receiver, token] { receiver->remove_DevToolsProtocolEventReceived(token); }}));
}

bool TCustomEdgeBrowser::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
  return controller_ && SUCCEEDED(controller_->MoveFocus(reason));
}

void TCustomEdgeBrowser::SetHostWindow(HWND parent) {
  // Stored for a later creation and applied at once to an existing controller.
  hostWindow_ = parent;
  if (controller_) controller_->put_ParentWindow(parent);
}

void TCustomEdgeBrowser::SetHostBounds(const RECT& bounds) {
  // Stored for ControllerCompleted and applied at once to an existing controller.
  hostBounds_ = bounds;
  if (controller_) controller_->put_Bounds(bounds);
}

// Each runtime event becomes the control's event, raised only while bound,
// with its arguments read first and nothing thrown back into the runtime.
void TCustomEdgeBrowser::SubscribeEvents() {
  // Starting from an empty list means a second call does not register handlers twice.
  UnsubscribeEvents();
  // The removal closures capture this copy, so each can still reach the web view when it runs.
  ComPtr<ICoreWebView2> wv = webView_;
  std::weak_ptr<int> alive = life_;
  auto keep = [this](std::function<void()> remove) {
    registrations_.push_back(std::make_unique<Registration>(Registration{std::move(remove)}));
  };
// A removal is recorded only when the add succeeded. The cast keeps bodies that ignore args free
// of warnings.
#define TARNWICK_SUBSCRIBE(Event, Handler, ArgsT, Body)                                       \
  {                                                                                           \
    EventRegistrationToken token;                                                             \
    auto h = Callback<Handler>([this, alive](auto*, ArgsT* args) {                            \
      if (!alive.lock()) return S_OK;                                                         \
      (void)args;                                                                             \
      Body;                                                                                   \
      return S_OK;                                                                            \
    });                                                                                       \
    if (SUCCEEDED(wv->add_##Event(h.Get(), &token))) keep([wv, token] { wv->remove_##Event(token); }); \
  }

  TARNWICK_SUBSCRIBE(NavigationStarting, ICoreWebView2NavigationStartingEventHandler,
                     ICoreWebView2NavigationStartingEventArgs, {
                       if (OnNavigationStarting) {
                         TNavigationStartingEventArgs a(args);
                         Guard([&] { OnNavigationStarting(this, &a); });
                       }
                     })
  TARNWICK_SUBSCRIBE(FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler,
                     ICoreWebView2NavigationStartingEventArgs, {
                       if (OnFrameNavigationStarting) {
                         TNavigationStartingEventArgs a(args);
                         Guard([&] { OnFrameNavigationStarting(this, &a); });
                       }
                     })
  TARNWICK_SUBSCRIBE(NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler,
                     ICoreWebView2NavigationCompletedEventArgs, {
                       if (OnNavigationCompleted) {
                         BOOL ok = FALSE;
                         auto status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
                         // Without args, the event reports failure with
                         // COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN.
                         if (args) { args->get_IsSuccess(&ok); args->get_WebErrorStatus(&status); }
                         Guard([&] { OnNavigationCompleted(this, ok != FALSE, status); });
                       }
                     })
  TARNWICK_SUBSCRIBE(FrameNavigationCompleted, ICoreWebView2NavigationCompletedEventHandler,
                     ICoreWebView2NavigationCompletedEventArgs, {
                       if (OnFrameNavigationCompleted) {
                         BOOL ok = FALSE;
                         auto status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
                         if (args) { args->get_IsSuccess(&ok); args->get_WebErrorStatus(&status); }
                         Guard([&] { OnFrameNavigationCompleted(this, ok != FALSE, status); });
                       }
                     })
  TARNWICK_SUBSCRIBE(SourceChanged, ICoreWebView2SourceChangedEventHandler, ICoreWebView2SourceChangedEventArgs, {
    if (OnSourceChanged) {
      BOOL isNew = FALSE;
      // Without args, the source change is reported as not a new document.
      if (args) args->get_IsNewDocument(&isNew);
      Guard([&] { OnSourceChanged(this, isNew != FALSE); });
    }
  })
  TARNWICK_SUBSCRIBE(ContentLoading, ICoreWebView2ContentLoadingEventHandler, ICoreWebView2ContentLoadingEventArgs, {
    if (OnContentLoading) {
      BOOL isError = FALSE;
      UINT64 id = 0;
      // Without args, the event reports a non-error page with navigation id 0.
      if (args) { args->get_IsErrorPage(&isError); args->get_NavigationId(&id); }
      Guard([&] { OnContentLoading(this, isError != FALSE, id); });
    }
  })
  TARNWICK_SUBSCRIBE(HistoryChanged, ICoreWebView2HistoryChangedEventHandler, IUnknown, {
    if (OnHistoryChanged) Guard([&] { OnHistoryChanged(this); });
  })
  TARNWICK_SUBSCRIBE(DocumentTitleChanged, ICoreWebView2DocumentTitleChangedEventHandler, IUnknown, {
    if (OnDocumentTitleChanged) {
      // The event arguments carry nothing, so the title is read back from the web view.
      String title = DocumentTitle();
      Guard([&] { OnDocumentTitleChanged(this, title); });
    }
  })
  TARNWICK_SUBSCRIBE(ContainsFullScreenElementChanged, ICoreWebView2ContainsFullScreenElementChangedEventHandler,
                     IUnknown, {
                       if (OnContainsFullScreenElementChanged) {
                         BOOL full = FALSE;
                         // Read from webView_ at the time of the event, since the arguments carry
                         // nothing.
                         webView_->get_ContainsFullScreenElement(&full);
                         Guard([&] { OnContainsFullScreenElementChanged(this, full != FALSE); });
                       }
                     })
  TARNWICK_SUBSCRIBE(WindowCloseRequested, ICoreWebView2WindowCloseRequestedEventHandler, IUnknown, {
    if (OnWindowCloseRequested) Guard([&] { OnWindowCloseRequested(this); });
  })
  TARNWICK_SUBSCRIBE(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler,
                     ICoreWebView2WebMessageReceivedEventArgs, {
                       if (OnWebMessageReceived) {
                         TWebMessageReceivedEventArgs a(args);
                         Guard([&] { OnWebMessageReceived(this, &a); });
                       }
                     })
  TARNWICK_SUBSCRIBE(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler,
                     ICoreWebView2NewWindowRequestedEventArgs, {
                       if (OnNewWindowRequested) {
                         TNewWindowRequestedEventArgs a(args);
                         Guard([&] { OnNewWindowRequested(this, &a); });
                       }
                     })
  TARNWICK_SUBSCRIBE(PermissionRequested, ICoreWebView2PermissionRequestedEventHandler,
                     ICoreWebView2PermissionRequestedEventArgs, {
                       if (OnPermissionRequested) {
                         TPermissionRequestedEventArgs a(args);
                         Guard([&] { OnPermissionRequested(this, &a); });
                       }
                     })
  TARNWICK_SUBSCRIBE(ProcessFailed, ICoreWebView2ProcessFailedEventHandler, ICoreWebView2ProcessFailedEventArgs, {
    if (OnProcessFailed) {
      auto kind = COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED;
      // Without args, the kind defaults to
      // COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED.
      if (args) args->get_ProcessFailedKind(&kind);
      Guard([&] { OnProcessFailed(this, kind); });
    }
  })
  TARNWICK_SUBSCRIBE(ScriptDialogOpening, ICoreWebView2ScriptDialogOpeningEventHandler,
                     ICoreWebView2ScriptDialogOpeningEventArgs, {
                       if (OnScriptDialogOpening) {
                         TScriptDialogOpeningEventArgs a(args);
                         Guard([&] { OnScriptDialogOpening(this, &a); });
                       }
                     })
  TARNWICK_SUBSCRIBE(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler,
                     ICoreWebView2WebResourceRequestedEventArgs, {
                       if (OnWebResourceRequested) {
                         TWebResourceRequestedEventArgs a(args);
                         Guard([&] { OnWebResourceRequested(this, &a); });
                       }
                     })
#undef TARNWICK_SUBSCRIBE

  ComPtr<ICoreWebView2Controller> ctl = controller_;
  EventRegistrationToken token;
  // Zoom changes are raised by the controller, not the web view. The factor is read from the
  // sender and falls back to 1.0 when the sender is null.
  auto zoom = Callback<ICoreWebView2ZoomFactorChangedEventHandler>([this, alive](ICoreWebView2Controller* sender,
                                                                                  IUnknown*) {
    if (!alive.lock() || !OnZoomFactorChanged) return S_OK;
    double z = 1.0;
    if (sender) sender->get_ZoomFactor(&z);
    Guard([&] { OnZoomFactorChanged(this, z); });
    return S_OK;
  });
  if (SUCCEEDED(ctl->add_ZoomFactorChanged(zoom.Get(), &token)))
    keep([ctl, token] { ctl->remove_ZoomFactorChanged(token); });
}

void TCustomEdgeBrowser::UnsubscribeEvents() {
  // The list is detached before any removal runs, so a subscription or unsubscription that
  // re-enters during removal works on a fresh list, not the one being walked.
  auto regs = std::move(registrations_);
  // A moved-from vector has no guaranteed contents, so it is cleared explicitly.
  registrations_.clear();
  for (auto& r : regs) r->remove();
}
