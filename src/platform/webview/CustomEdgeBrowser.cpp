/*
 * Builds the web view in three asynchronous steps. CreateWebView asks for an environment,
 * EnvironmentCompleted asks it for a controller on the host window, and ControllerCompleted takes
 * the web view and settings, sizes and shows it, raises OnCreateWebViewCompleted, subscribes to
 * runtime events and opens the recorded address. Each completion carries the generation it started
 * with and is dropped once generation_ has moved on or the state has left Creating. Every callback
 * holds a weak reference to life_, which the destructor drops first, and handlers run inside Guard
 * so exceptions go to the sink.
 */
#include "webview/CustomEdgeBrowser.h"

#include "base/Exception.h"
#include "webview/Callback.h"
#include "webview/EventList.h"

namespace {
// A function-local static, made on first use and shared by every control.
std::function<void(std::exception_ptr)>& ExceptionSink() {
  static std::function<void(std::exception_ptr)> sink;
  return sink;
}

// Blank means empty after Trim, so an address of only spaces is not recorded.
bool IsBlank(const String& s) { return Trim(s).empty(); }
}  // namespace

void SetEdgeBrowserExceptionSink(std::function<void(std::exception_ptr)> sink) { ExceptionSink() = std::move(sink); }

void TCustomEdgeBrowser::HandleEventException(std::exception_ptr e) {
  if (ExceptionSink()) ExceptionSink()(e);
}

// One subscription: how to take it back again.
struct TCustomEdgeBrowser::Registration {
  std::function<void()> remove;
};

// The int's value is never read; callbacks only test through weak_ptr copies whether it still
// exists.
TCustomEdgeBrowser::TCustomEdgeBrowser() : life_(std::make_shared<int>(0)) {}

TCustomEdgeBrowser::~TCustomEdgeBrowser() {
  // Dropped before the release so that any callback arriving during or after it finds the control
  // gone.
  life_.reset();
  ReleaseWebView();
}

String TCustomEdgeBrowser::LocationURL() const {
  if (!webView_) return String();
  CoTaskMemText uri;
  if (FAILED(webView_->get_Source(&uri))) return String();
  String s = uri.Str();
  // about:blank in any letter case reads as no address.
  return SameText(s, u"about:blank") ? String() : s;
}

String TCustomEdgeBrowser::DocumentTitle() const {
  if (!webView_) return String();
  CoTaskMemText title;
  if (FAILED(webView_->get_DocumentTitle(&title))) return String();
  return title.Str();
}

// Uses the created environment when there is one; otherwise asks for the installed version under
// the configured folder, passing an empty folder as null.
String TCustomEdgeBrowser::BrowserVersionInfo() const {
  CoTaskMemText version;
  if (environment_) {
    if (FAILED(environment_->get_BrowserVersionString(&version))) return String();
    return version.Str();
  }
  String folder = browserExecutableFolder_;
  if (FAILED(GetAvailableCoreWebView2BrowserVersionString(folder.empty() ? nullptr : folder.c_str(), &version)))
    return String();
  return version.Str();
}

UINT TCustomEdgeBrowser::BrowserProcessID() const {
  UINT pid = 0;
  // A missing web view or a failed getter leaves 0.
  if (webView_) webView_->get_BrowserProcessId(&pid);
  return pid;
}

double TCustomEdgeBrowser::ZoomFactor() const {
  double z = 1.0;
  // A missing controller or a failed getter leaves 1.0.
  if (controller_) controller_->get_ZoomFactor(&z);
  return z;
}

void TCustomEdgeBrowser::SetZoomFactor(double z) {
  if (controller_) controller_->put_ZoomFactor(z);
}

// The message both status-bar accessors raise.
static const char16_t kNotInitialised[] = u"基礎とする WebView2 コントロールが初期化されていません";

bool TCustomEdgeBrowser::StatusBarEnabled() const {
  BOOL v = FALSE;
  // settings_ stays null until the first controller completes. A close keeps it, so after
  // CloseWebView these accessors still work on the old settings.
  if (!settings_ || FAILED(settings_->get_IsStatusBarEnabled(&v))) throw EEdgeError(kNotInitialised);
  return v != FALSE;
}

void TCustomEdgeBrowser::SetStatusBarEnabled(bool v) {
  if (!settings_ || FAILED(settings_->put_IsStatusBarEnabled(v ? TRUE : FALSE))) throw EEdgeError(kNotInitialised);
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
  // A second call while creating or created returns false and changes nothing; from None or Failed
  // a new attempt starts.
  if (state_ == TBrowserControlState::Creating || state_ == TBrowserControlState::Created) return false;
  state_ = TBrowserControlState::Creating;
  // Each attempt gets a new number. If an attempt took 1 and CloseWebView then raised generation_
  // to 2, that attempt's completions compare 1 with 2 and return.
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
        // Always answers S_OK; failures reach the control through CreationFailed, not through the
        // return value.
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
  // A completion from an abandoned or finished attempt is ignored.
  if (generation != generation_ || state_ != TBrowserControlState::Creating) return;
  if (FAILED(hr) || !env) {
    // A success without an environment becomes E_FAIL, so the failure path always carries a
    // failing code.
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
  // The host window is read now; a later SetHostWindow moves only a controller that already
  // exists.
  HRESULT created = env->CreateCoreWebView2Controller(hostWindow_, handler.Get());
  // Same guard as in CreateWebView, against reporting a failure the controller completion already
  // reported.
  if (FAILED(created) && generation == generation_ && state_ == TBrowserControlState::Creating) CreationFailed(created);
}

void TCustomEdgeBrowser::ControllerCompleted(HRESULT hr, ICoreWebView2Controller* controller, uint64_t generation) {
  if (generation != generation_ || state_ != TBrowserControlState::Creating) return;
  if (FAILED(hr) || !controller) {
    CreationFailed(FAILED(hr) ? hr : E_FAIL);
    return;
  }
  controller_ = controller;
  // The ComPtr's operator& releases any web view still held before the slot is filled.
  HRESULT got = controller_->get_CoreWebView2(&webView_);
  if (FAILED(got) || !webView_) {
    // The half-made pair is not kept; CreationFailed then drops both references.
    controller_->Close();
    CreationFailed(FAILED(got) ? got : E_FAIL);
    return;
  }
  // Dropped first, so a failing get_Settings leaves settings_ null rather than the settings of an
  // earlier web view.
  settings_.Reset();
  webView_->get_Settings(&settings_);
  // Each creation starts covering the whole host area.
  sizeRatio_ = 1.0;
  ApplyBounds();
  controller_->put_IsVisible(TRUE);
  // Set before the handler runs, so it sees WebViewCreated() and can already navigate.
  state_ = TBrowserControlState::Created;
  lastErrorCode_ = S_OK;
  if (OnCreateWebViewCompleted) Guard([&] { OnCreateWebViewCompleted(this, S_OK); });
  // The handler may have closed the web view again.
  if (!webView_) return;
  // Subscribed only after the completion handler, so none of the control's runtime events fire
  // while that handler runs.
  SubscribeEvents();
  // The address stays recorded: a later creation opens it again unless a
  // navigation without a web view records another.
  const String uri = pendingUri_;
  if (!IsBlank(uri)) webView_->Navigate(uri.c_str());
}

void TCustomEdgeBrowser::CreationFailed(HRESULT hr) {
  // The settings of a web view closed before stay; no environment does.
  ReleaseWebView(true);
  environment_.Reset();
  state_ = TBrowserControlState::Failed;
  lastErrorCode_ = hr;
  // State and error code are set first, so the handler can read them.
  if (OnCreateWebViewCompleted) Guard([&] { OnCreateWebViewCompleted(this, hr); });
}

void TCustomEdgeBrowser::ReleaseWebView(bool keepEnvironmentAndSettings) {
  // Registrations hold their own reference to each source, so removal works before the web view is
  // dropped.
  UnsubscribeEvents();
  if (controller_) controller_->Close();
  webView_.Reset();
  controller_.Reset();
  // CloseWebView and CreationFailed pass true; the destructor uses the default and releases
  // everything.
  if (keepEnvironmentAndSettings) return;
  settings_.Reset();
  environment_.Reset();
}

void TCustomEdgeBrowser::CloseWebView() {
  ++generation_;  // a creation under way is abandoned
  ReleaseWebView(true);
  // Back to None, so a later Navigate or CreateWebView starts over.
  state_ = TBrowserControlState::None;
}

void TCustomEdgeBrowser::ReinitializeWebView() {
  String current;
  // The address must be read before CloseWebView drops the web view.
  if (webView_) {
    CoTaskMemText uri;
    if (SUCCEEDED(webView_->get_Source(&uri))) current = uri.Str();
  }
  CloseWebView();
  // An empty page keeps the address recorded before.
  if (!IsBlank(current) && !SameText(current, u"about:blank")) pendingUri_ = current;
  CreateWebView();
}

bool TCustomEdgeBrowser::Navigate(const String& uri) {
  // With a web view the result is whether the call succeeded.
  if (webView_) return SUCCEEDED(webView_->Navigate(uri.c_str()));
  if (!IsBlank(uri)) pendingUri_ = uri;
  // Only None starts a creation: in Failed the address is recorded but no new attempt is made.
  // Returns false because nothing has opened yet.
  if (state_ == TBrowserControlState::None) CreateWebView();
  return false;
}

bool TCustomEdgeBrowser::NavigateToString(const String& html) {
  return webView_ && SUCCEEDED(webView_->NavigateToString(html.c_str()));
}

bool TCustomEdgeBrowser::NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* request) {
  if (!webView_) return false;
  // Query leaves the pointer empty when the interface is not answered.
  ComPtr<ICoreWebView2_2> wv2 = webView_.Query<ICoreWebView2_2>();
  if (!wv2) return false;
  return SUCCEEDED(wv2->NavigateWithWebResourceRequest(request));
}

bool TCustomEdgeBrowser::GoBack() { return webView_ && SUCCEEDED(webView_->GoBack()); }
bool TCustomEdgeBrowser::GoForward() { return webView_ && SUCCEEDED(webView_->GoForward()); }
bool TCustomEdgeBrowser::Refresh() { return webView_ && SUCCEEDED(webView_->Reload()); }
bool TCustomEdgeBrowser::Stop() { return webView_ && SUCCEEDED(webView_->Stop()); }

bool TCustomEdgeBrowser::ExecuteScript(const String& script) {
  if (!webView_) return false;
  std::weak_ptr<int> alive = life_;
  // Each call makes its own handler, so several scripts can be pending at once; a null result
  // becomes an empty text.
  auto handler = Callback<ICoreWebView2ExecuteScriptCompletedHandler>([this, alive](HRESULT hr, LPCWSTR json) {
    if (!alive.lock() || !OnExecuteScript) return S_OK;
    Fire(OnExecuteScript, hr, json ? String(json) : String());
    return S_OK;
  });
  return SUCCEEDED(webView_->ExecuteScript(script.c_str(), handler.Get()));
}

void TCustomEdgeBrowser::AddWebResourceRequestedFilter(const String& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  if (webView_) webView_->AddWebResourceRequestedFilter(uri.c_str(), context);
}

void TCustomEdgeBrowser::RemoveWebResourceRequestedFilter(const String& uri,
                                                          COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  if (webView_) webView_->RemoveWebResourceRequestedFilter(uri.c_str(), context);
}

void TCustomEdgeBrowser::SubscribeToCDPEvent(const String& eventName) {
  if (!webView_) return;
  ComPtr<ICoreWebView2DevToolsProtocolEventReceiver> receiver;
  // The receiver, not the web view, is the source. Its registration joins registrations_, so a
  // close removes it and a new web view needs a new call. Calling twice raises the event twice.
  if (FAILED(webView_->GetDevToolsProtocolEventReceiver(eventName.c_str(), &receiver)) || !receiver) return;
  Subscribe<WebViewEvent::DevToolsProtocolEventReceived>(
      receiver, [this, eventName](auto*, ICoreWebView2DevToolsProtocolEventReceivedEventArgs* args) {
        if (!OnDevToolsProtocolEventReceived) return;
        CoTaskMemText json;
        String params;
        if (args && SUCCEEDED(args->get_ParameterObjectAsJson(&json))) params = json.Str();
        Fire(OnDevToolsProtocolEventReceived, eventName, params);
      });
}

bool TCustomEdgeBrowser::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
  return controller_ && SUCCEEDED(controller_->MoveFocus(reason));
}

void TCustomEdgeBrowser::SetHostWindow(HWND parent) {
  hostWindow_ = parent;
  // With a controller the view moves at once; otherwise the window is used at the next creation.
  if (controller_) controller_->put_ParentWindow(parent);
}

void TCustomEdgeBrowser::SetHostBounds(const RECT& bounds) {
  hostBounds_ = bounds;
  ApplyBounds();
}

void TCustomEdgeBrowser::SetSizeRatio(double ratio) {
  sizeRatio_ = ratio;
  ApplyBounds();
}

// The web view covers the host area's sides times the ratio, from its top
// left corner, truncated to whole pixels.
void TCustomEdgeBrowser::ApplyBounds() {
  // Without a controller the bounds are only kept; ControllerCompleted applies them.
  if (!controller_) return;
  RECT r = hostBounds_;
  // Worked example: host (10,20,811,620) with ratio 0.5 gives right = 10 + int(801 × 0.5) = 410
  // and bottom = 20 + 300 = 320.
  r.right = r.left + static_cast<int32_t>((hostBounds_.right - hostBounds_.left) * sizeRatio_);
  r.bottom = r.top + static_cast<int32_t>((hostBounds_.bottom - hostBounds_.top) * sizeRatio_);
  controller_->put_Bounds(r);
}

template <class E, class S, class F>
void TCustomEdgeBrowser::Subscribe(const ComPtr<S>& source, F raise) {
  std::weak_ptr<int> alive = life_;
  // The handler captures only alive and raise; raise, which may use this, runs only while the
  // control exists.
  auto handler = Callback<typename E::Handler>([alive, raise](auto* sender, auto* args) {
    if (alive.lock()) raise(sender, args);
    return S_OK;
  });
  EventRegistrationToken token;
  // A failed add records nothing, so there is nothing to remove later.
  if (FAILED(E::Add(source.Get(), handler.Get(), &token))) return;
  registrations_.push_back(
      std::make_unique<Registration>(Registration{[source, token] { E::Remove(source.Get(), token); }}));
}

template <class Args, class I>
void TCustomEdgeBrowser::FireArgs(const std::function<void(TCustomEdgeBrowser*, Args*)>& event, I* args) {
  if (!event) return;
  // Holds a reference to the runtime's arguments only while the handler runs; it is released when
  // FireArgs returns.
  Args a(args);
  Guard([&] { event(this, &a); });
}

// Each runtime event becomes the control's event, raised only while bound,
// with its arguments read first and nothing thrown back into the runtime.
void TCustomEdgeBrowser::SubscribeEvents() {
  using namespace WebViewEvent;
  // Clears earlier registrations, including those from SubscribeToCDPEvent, so nothing is
  // registered twice.
  UnsubscribeEvents();
  ComPtr<ICoreWebView2> wv = webView_;
  // Events whose handler reads the arguments object itself.
  auto passArgs = [this](auto& event) { return [this, &event](auto*, auto* args) { FireArgs(event, args); }; };
  auto completed = [this](TNavigationCompletedEvent& event) {
    return [this, &event](auto*, ICoreWebView2NavigationCompletedEventArgs* args) {
      if (!event) return;
      BOOL ok = FALSE;
      // Without an arguments object the event reports failure with an unknown status.
      auto status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
      if (args) {
        args->get_IsSuccess(&ok);
        args->get_WebErrorStatus(&status);
      }
      Fire(event, ok != FALSE, status);
    };
  };

  Subscribe<NavigationStarting>(wv, passArgs(OnNavigationStarting));
  Subscribe<FrameNavigationStarting>(wv, passArgs(OnFrameNavigationStarting));
  Subscribe<NavigationCompleted>(wv, completed(OnNavigationCompleted));
  Subscribe<FrameNavigationCompleted>(wv, completed(OnFrameNavigationCompleted));
  Subscribe<SourceChanged>(wv, [this](auto*, ICoreWebView2SourceChangedEventArgs* args) {
    if (!OnSourceChanged) return;
    BOOL isNew = FALSE;
    if (args) args->get_IsNewDocument(&isNew);
    Fire(OnSourceChanged, isNew != FALSE);
  });
  Subscribe<ContentLoading>(wv, [this](auto*, ICoreWebView2ContentLoadingEventArgs* args) {
    if (!OnContentLoading) return;
    BOOL isError = FALSE;
    UINT64 id = 0;
    if (args) {
      args->get_IsErrorPage(&isError);
      args->get_NavigationId(&id);
    }
    Fire(OnContentLoading, isError != FALSE, id);
  });
  Subscribe<HistoryChanged>(wv, [this](auto*, auto*) { Fire(OnHistoryChanged); });
  Subscribe<DocumentTitleChanged>(wv, [this](auto*, auto*) {
    if (OnDocumentTitleChanged) Fire(OnDocumentTitleChanged, DocumentTitle());
  });
  Subscribe<ContainsFullScreenElementChanged>(wv, [this](auto*, auto*) {
    if (!OnContainsFullScreenElementChanged) return;
    BOOL full = FALSE;
    // Reads the control's own web view rather than the sender.
    webView_->get_ContainsFullScreenElement(&full);
    Fire(OnContainsFullScreenElementChanged, full != FALSE);
  });
  Subscribe<WindowCloseRequested>(wv, [this](auto*, auto*) { Fire(OnWindowCloseRequested); });
  Subscribe<WebMessageReceived>(wv, passArgs(OnWebMessageReceived));
  Subscribe<NewWindowRequested>(wv, passArgs(OnNewWindowRequested));
  Subscribe<PermissionRequested>(wv, passArgs(OnPermissionRequested));
  Subscribe<ProcessFailed>(wv, [this](auto*, ICoreWebView2ProcessFailedEventArgs* args) {
    if (!OnProcessFailed) return;
    // Without an arguments object the kind reported is browser-process-exited.
    auto kind = COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED;
    if (args) args->get_ProcessFailedKind(&kind);
    Fire(OnProcessFailed, kind);
  });
  Subscribe<ScriptDialogOpening>(wv, passArgs(OnScriptDialogOpening));
  Subscribe<WebResourceRequested>(wv, passArgs(OnWebResourceRequested));
  // Unbound, a download keeps the runtime's own course.
  if (ComPtr<ICoreWebView2_4> wv4 = wv.Query<ICoreWebView2_4>())
    Subscribe<DownloadStarting>(wv4, passArgs(OnDownloadStarting));
  // The zoom event comes from the controller, and its value is read from the sender.
  Subscribe<ZoomFactorChanged>(controller_, [this](ICoreWebView2Controller* sender, auto*) {
    if (!OnZoomFactorChanged) return;
    double z = 1.0;
    if (sender) sender->get_ZoomFactor(&z);
    Fire(OnZoomFactorChanged, z);
  });
}

void TCustomEdgeBrowser::UnsubscribeEvents() {
  // The list is taken out first, so registrations_ is already empty while each remove runs.
  auto regs = std::move(registrations_);
  // A moved-from vector is only known to be valid, so clear makes it surely empty.
  registrations_.clear();
  for (auto& r : regs) r->remove();
}
