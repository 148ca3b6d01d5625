/*
 * Scripts a WebView2 web view for tests: ScriptedWebView implements the core web view, and its
 * controller, settings and DevTools receivers each hold a reference to it and keep all their state
 * in its fields. Every interface method passes through Enter, which picks a scripted failure, the
 * web view's own before its runtime's, refuses most calls once the web view is closed, and logs
 * the call; Refuse then marks an argument error on that log entry. Raise methods fire events
 * synchronously and return what the handlers did to the event args. Completions go through the
 * runtime's Deliver, except scripts without a scripted answer and preview captures, which wait
 * until the test calls CompleteScript or CompleteCapturePreview.
 */
#include "support/ScriptedWebView.h"

#include <algorithm>

#include "base/NetEncoding.h"
#include "support/ScriptedEventArgs.h"
#include "support/ScriptedRuntime.h"

using namespace scripted;

// ---- controller: every state lives in its web view ----
class ScriptedController : public RuntimeClass<ICoreWebView2Controller> {
 public:
  // Holds a counted reference, so the web view lives at least as long as the controller; the web
  // view keeps only a raw pointer back.
  explicit ScriptedController(ScriptedWebView* webView) : webView_(webView) {}

  HRESULT get_IsVisible(BOOL* v) override {
    if (HRESULT hr = webView_->Enter("get_IsVisible"); FAILED(hr)) return hr;
    return OutBool(webView_->visible_, v);
  }
  HRESULT put_IsVisible(BOOL v) override {
    // Logs 1 or 0 as the argument so tests can read what was written.
    if (HRESULT hr = webView_->Enter("put_IsVisible", v ? u"1" : u"0"); FAILED(hr)) return hr;
    webView_->visible_ = v != FALSE;
    return S_OK;
  }
  HRESULT get_Bounds(RECT* bounds) override {
    if (HRESULT hr = webView_->Enter("get_Bounds"); FAILED(hr)) return hr;
    return Out(webView_->bounds_, bounds);
  }
  HRESULT put_Bounds(RECT bounds) override {
    if (HRESULT hr = webView_->Enter("put_Bounds"); FAILED(hr)) return hr;
    webView_->bounds_ = bounds;
    // Every write is logged, including writes of the bounds already in place.
    webView_->boundsWrites_.push_back(bounds);
    return S_OK;
  }
  HRESULT get_ZoomFactor(double* z) override {
    if (HRESULT hr = webView_->Enter("get_ZoomFactor"); FAILED(hr)) return hr;
    return Out(webView_->zoom_, z);
  }
  HRESULT put_ZoomFactor(double z) override {
    if (HRESULT hr = webView_->Enter("put_ZoomFactor"); FAILED(hr)) return hr;
    // Written as !(z > 0) so that zero, negatives and NaN are all refused.
    if (!(z > 0)) return webView_->Refuse(E_INVALIDARG);
    webView_->zoomWrites_.push_back(z);
    // Example: with zoom at 1.0, writing 1.0 is logged but raises nothing, while writing 1.5
    // queues one ZoomFactorChanged.
    bool changed = z != webView_->zoom_;
    webView_->zoom_ = z;
    // The engine tells of every change, later, as the real runtime does.
    if (changed) {
      // The task holds its own reference so the web view survives until the event is raised.
      ComPtr<ScriptedWebView> keep(webView_.Get());
      webView_->Deliver([keep, z] { keep->RaiseZoomFactorChanged(z); });
    }
    return S_OK;
  }
  HRESULT add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler* h, EventRegistrationToken* t) override {
    return webView_->AddHandler(webView_->controllerEvents_.ZoomFactorChanged, "add_ZoomFactorChanged", h, t);
  }
  HRESULT remove_ZoomFactorChanged(EventRegistrationToken t) override {
    return webView_->RemoveHandler(webView_->controllerEvents_.ZoomFactorChanged, "remove_ZoomFactorChanged", t);
  }
  HRESULT MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override {
    if (HRESULT hr = webView_->Enter("MoveFocus"); FAILED(hr)) return hr;
    webView_->focusMoves_.push_back(reason);
    return S_OK;
  }
  HRESULT get_ParentWindow(HWND* parent) override {
    if (HRESULT hr = webView_->Enter("get_ParentWindow"); FAILED(hr)) return hr;
    return Out(webView_->parent_, parent);
  }
  HRESULT put_ParentWindow(HWND parent) override {
    if (HRESULT hr = webView_->Enter("put_ParentWindow"); FAILED(hr)) return hr;
    webView_->parent_ = parent;
    return S_OK;
  }
  HRESULT Close() override {
    // Close passes Enter even on a closed web view, so closing twice succeeds.
    if (HRESULT hr = webView_->Enter("Close"); FAILED(hr)) return hr;
    webView_->closed_ = true;
    // Pending scripts and captures are dropped, so their handlers are never invoked.
    webView_->pendingScripts_.clear();
    webView_->pendingCaptures_.clear();
    // As the engine does: a closed web view lets go of every handler, which
    // ends the cycles of handlers that hold the web view.
    webView_->events_.Clear();
    webView_->controllerEvents_.Clear();
    return S_OK;
  }
  HRESULT get_CoreWebView2(ICoreWebView2** webView) override {
    if (HRESULT hr = webView_->Enter("get_CoreWebView2"); FAILED(hr)) return hr;
    // The out pointer gets its own reference, which the caller releases.
    if (!webView) return webView_->Refuse(E_POINTER);
    *webView = webView_.Get();
    webView_->AddRef();
    return S_OK;
  }

 protected:
  ~ScriptedController() override {
    // Clears the web view's pointer only if it still names this controller, so a later controller
    // attached to the same web view is left alone.
    if (webView_->controller_ == this) webView_->controller_ = nullptr;
  }

 private:
  ComPtr<ScriptedWebView> webView_;
};

// ---- settings ----
class ScriptedSettings : public RuntimeClass<ICoreWebView2Settings> {
 public:
  // Each settings object reads and writes the web view's settings_, so every object get_Settings
  // returns sees the same values.
  explicit ScriptedSettings(ScriptedWebView* webView) : webView_(webView) {}

// Generates a getter and setter for each setting, logged as get_Name and put_Name, with 1 or 0 as
// the setter's argument.
#define SCRIPTED_SETTING(Name)                                                              \
  HRESULT get_##Name(BOOL* v) override {                                                    \
    if (HRESULT hr = webView_->Enter("get_" #Name); FAILED(hr)) return hr;                  \
    return Out<BOOL>(webView_->settings_.Name, v);                                          \
  }                                                                                         \
  HRESULT put_##Name(BOOL v) override {                                                     \
    if (HRESULT hr = webView_->Enter("put_" #Name, v ? u"1" : u"0"); FAILED(hr)) return hr; \
    webView_->settings_.Name = v;                                                           \
    return S_OK;                                                                            \
  }
  SCRIPTED_SETTING(IsScriptEnabled)
  SCRIPTED_SETTING(IsWebMessageEnabled)
  SCRIPTED_SETTING(AreDefaultScriptDialogsEnabled)
  SCRIPTED_SETTING(IsStatusBarEnabled)
  SCRIPTED_SETTING(AreDevToolsEnabled)
  SCRIPTED_SETTING(IsZoomControlEnabled)
#undef SCRIPTED_SETTING

 private:
  ComPtr<ScriptedWebView> webView_;
};

// ---- DevTools receiver: a view onto the web view's handlers of one event ----
class ScriptedDevToolsReceiver : public RuntimeClass<ICoreWebView2DevToolsProtocolEventReceiver> {
 public:
  // Receivers asked for the same event name share one handler list in the web view.
  ScriptedDevToolsReceiver(ScriptedWebView* webView, String eventName)
      : webView_(webView), eventName_(std::move(eventName)) {}
  HRESULT add_DevToolsProtocolEventReceived(ICoreWebView2DevToolsProtocolEventReceivedEventHandler* h,
                                            EventRegistrationToken* t) override {
    // operator[] creates the event's list on first use.
    return webView_->AddHandler(webView_->devToolsEvents_[eventName_], "add_DevToolsProtocolEventReceived", h, t);
  }
  HRESULT remove_DevToolsProtocolEventReceived(EventRegistrationToken t) override {
    return webView_->RemoveHandler(webView_->devToolsEvents_[eventName_], "remove_DevToolsProtocolEventReceived", t);
  }

 private:
  ComPtr<ScriptedWebView> webView_;
  String eventName_;
};

// ---- the web view ----
ScriptedWebView::ScriptedWebView(ScriptedRuntime* runtime, HWND parent, UINT processId)
    : runtime_(runtime), parent_(parent), processId_(processId) {}

ICoreWebView2Controller* ScriptedWebView::Controller() const { return controller_; }

// Counts only calls whose logged result succeeded; Attempts counts failed calls too.
int ScriptedWebView::CallCount(const std::string& method) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const ScriptedCall& c) {
    return c.method == method && SUCCEEDED(c.result);
  }));
}

int ScriptedWebView::Attempts(const std::string& method) const {
  return static_cast<int>(
      std::count_if(calls_.begin(), calls_.end(), [&](const ScriptedCall& c) { return c.method == method; }));
}

// Lists the scripts still waiting for CompleteScript, oldest first.
std::vector<String> ScriptedWebView::PendingScripts() const {
  std::vector<String> r;
  for (const auto& p : pendingScripts_) r.push_back(p.script);
  return r;
}

// Queues a one-shot failure; several queued for one method are used in order.
void ScriptedWebView::FailNext(const std::string& method, HRESULT hr) { failNext_[method].push_back(hr); }
void ScriptedWebView::Fail(const std::string& method, HRESULT hr) { failAlways_[method] = hr; }
void ScriptedWebView::ClearFailures() {
  failNext_.clear();
  failAlways_.clear();
}

HRESULT ScriptedWebView::Enter(const char* method, StringView argument) {
  std::string name(method);
  HRESULT hr = S_OK;
  // Failures are taken in priority order: this web view's one-shot queue, then its standing
  // failure, then the runtime's, whose one-shot queue TakeFailure may use up.
  if (auto it = failNext_.find(name); it != failNext_.end() && !it->second.empty()) {
    hr = it->second.front();
    it->second.pop_front();
  } else if (auto a = failAlways_.find(name); a != failAlways_.end()) {
    hr = a->second;
  } else if (runtime_) {
    hr = runtime_->TakeFailure(name);
  }
  // A closed web view refuses everything but unsubscribing and closing again.
  if (SUCCEEDED(hr) && closed_ && name != "Close" && name.rfind("remove_", 0) != 0) hr = HRESULT_INVALID_STATE;
  // While RaiseNavigationStarting runs, order_ points at the result's order list, so calls that
  // handlers make on the web view are recorded there in sequence.
  if (order_) order_->push_back(name);
  calls_.push_back({std::move(name), String(argument), hr});
  return hr;
}

// Overwrites the result of the call Enter just logged, so an argument error counts as a failed
// attempt.
HRESULT ScriptedWebView::Refuse(HRESULT hr) {
  if (!calls_.empty()) calls_.back().result = hr;
  return hr;
}

template <class H>
HRESULT ScriptedWebView::AddHandler(EventList<H>& list, const char* method, H* handler, EventRegistrationToken* token) {
  if (HRESULT hr = Enter(method); FAILED(hr)) return hr;
  // A refused registration is logged as failed and adds nothing to the list.
  if (!handler) return Refuse(E_INVALIDARG);
  if (!token) return Refuse(E_POINTER);
  return list.Add(handler, token);
}

template <class H>
HRESULT ScriptedWebView::RemoveHandler(EventList<H>& list, const char* method, EventRegistrationToken token) {
  if (HRESULT hr = Enter(method); FAILED(hr)) return hr;
  // Removal still works after Close, since Enter lets remove_ calls through.
  return list.Remove(token);
}

int ScriptedWebView::HandlerCount(const std::string& event) const {
  // A negative count from events_ sends the lookup on to the controller's events; the result is
  // never below zero.
  if (int n = events_.Count(event); n >= 0) return n;
  return std::max(controllerEvents_.Count(event), 0);
}

int ScriptedWebView::DevToolsHandlerCount(const String& eventName) const {
  // Uses find rather than operator[], so asking does not create an empty list.
  auto it = devToolsEvents_.find(eventName);
  return it == devToolsEvents_.end() ? 0 : it->second.Count();
}

void ScriptedWebView::Deliver(std::function<void()> task) {
  // After Detach the task is dropped and never runs.
  if (runtime_) runtime_->Deliver(std::move(task));
}

ComPtr<ICoreWebView2Controller> ScriptedWebView::AttachController() {
  auto* c = new ScriptedController(this);
  // controller_ is a raw pointer; the returned ComPtr holds the reference, and the controller's
  // destructor clears controller_.
  controller_ = c;
  return ComPtr<ICoreWebView2Controller>(c);
}

void ScriptedWebView::Detach() {
  // From here on, Enter consults no runtime failures, Deliver drops tasks, QueryInterface hides
  // nothing and Navigate no longer navigates on its own.
  runtime_ = nullptr;
  controller_ = nullptr;
}

// ---- raises ----
NavStartResult ScriptedWebView::RaiseNavigationStarting(const String& uri, bool userInitiated, NavOptions options) {
  // An id of zero in options takes the next counter value; only main-frame navigations update
  // lastNavigationId_, the default id for completion and DOMContentLoaded.
  UINT64 id = options.id ? options.id : nextNavigationId_++;
  if (!options.frame) lastNavigationId_ = id;
  auto args = Make<NavigationStartingArgs>(uri, userInitiated, id, options);
  NavStartResult r;
  r.navigationId = id;
  // The outer order list is saved and restored, so a nested raise does not lose it.
  std::vector<std::string>* outer = order_;
  order_ = &r.order;
  // Calls that handlers make on the args are mirrored into the same order list as calls on the web
  // view.
  args->Mirror(&r.order);
  auto& list = options.frame ? events_.FrameNavigationStarting : events_.NavigationStarting;
  r.handlersCalled = list.Raise(this, args.Get());
  args->Mirror(nullptr);
  order_ = outer;
  // Read after all handlers ran, so cancel holds the last value written and cancelWrites holds
  // every write.
  r.calls = args->Calls();
  r.cancel = args->cancel;
  r.cancelWrites = args->cancelWrites;
  return r;
}

ScriptedRaise ScriptedWebView::RaiseNavigationCompleted(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status, bool frame,
                                                        std::optional<UINT64> id) {
  // With no id given, completion reports the id of the last main-frame navigation.
  auto args = Make<NavigationCompletedArgs>(success, status, id ? *id : lastNavigationId_);
  ScriptedRaise r;
  auto& list = frame ? events_.FrameNavigationCompleted : events_.NavigationCompleted;
  r.handlersCalled = list.Raise(this, args.Get());
  r.calls = args->Calls();
  return r;
}

ScriptedRaise ScriptedWebView::RaiseContentLoading(UINT64 id, bool isErrorPage) {
  auto args = Make<ContentLoadingArgs>(id, isErrorPage);
  ScriptedRaise r;
  r.handlersCalled = events_.ContentLoading.Raise(this, args.Get());
  r.calls = args->Calls();
  return r;
}

ScriptedRaise ScriptedWebView::RaiseSourceChanged(bool isNewDocument) {
  auto args = Make<SourceChangedArgs>(isNewDocument);
  ScriptedRaise r;
  r.handlersCalled = events_.SourceChanged.Raise(this, args.Get());
  r.calls = args->Calls();
  return r;
}

// Events without args are raised with null args.
int ScriptedWebView::RaiseHistoryChanged() { return events_.HistoryChanged.Raise(this, nullptr); }

int ScriptedWebView::RaiseDocumentTitleChanged(const String& title) {
  title_ = title;
  return events_.DocumentTitleChanged.Raise(this, nullptr);
}

int ScriptedWebView::RaiseZoomFactorChanged(double zoom) {
  zoom_ = zoom;
  // The controller, not the web view, is the sender, and the stored zoom is updated before the
  // handlers read it.
  return controllerEvents_.ZoomFactorChanged.Raise(controller_, nullptr);
}

int ScriptedWebView::RaiseContainsFullScreenElementChanged(bool contains) {
  fullScreen_ = contains;
  return events_.ContainsFullScreenElementChanged.Raise(this, nullptr);
}

int ScriptedWebView::RaiseWindowCloseRequested() { return events_.WindowCloseRequested.Raise(this, nullptr); }

ScriptedRaise ScriptedWebView::RaiseWebMessageReceived(const String& json, std::optional<String> text) {
  // The args carry the current source_ as the message's source.
  auto args = Make<WebMessageArgs>(source_, json, std::move(text));
  ScriptedRaise r;
  r.handlersCalled = events_.WebMessageReceived.Raise(this, args.Get());
  r.calls = args->Calls();
  return r;
}

ScriptedRaise ScriptedWebView::RaiseDevToolsProtocolEvent(const String& eventName, const String& parameterJson) {
  auto args = Make<DevToolsEventArgs>(parameterJson);
  ScriptedRaise r;
  // operator[] creates an empty list for an unknown name, so raising it calls no handler.
  r.handlersCalled = devToolsEvents_[eventName].Raise(this, args.Get());
  r.calls = args->Calls();
  return r;
}

int ScriptedWebView::RaiseProcessFailed(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  auto args = Make<ProcessFailedArgs>(kind);
  return events_.ProcessFailed.Raise(this, args.Get());
}

NewWindowResult ScriptedWebView::RaiseNewWindowRequested(const String& uri, bool userInitiated,
                                                         NewWindowOptions options) {
  auto args = Make<NewWindowRequestedArgs>(uri, userInitiated, options);
  NewWindowResult r;
  r.handlersCalled = events_.NewWindowRequested.Raise(this, args.Get());
  r.calls = args->Calls();
  r.handled = args->handled;
  r.newWindow = args->newWindow;
  return r;
}

PermissionResult ScriptedWebView::RaisePermissionRequested(const String& uri, COREWEBVIEW2_PERMISSION_KIND kind,
                                                           bool userInitiated, PermissionOptions options) {
  auto args = Make<PermissionRequestedArgs>(uri, kind, userInitiated, options);
  PermissionResult r;
  r.handlersCalled = events_.PermissionRequested.Raise(this, args.Get());
  r.calls = args->Calls();
  r.state = args->state;
  return r;
}

ScriptDialogResult ScriptedWebView::RaiseScriptDialogOpening(const String& uri, COREWEBVIEW2_SCRIPT_DIALOG_KIND kind,
                                                             const String& message, const String& defaultText,
                                                             ScriptDialogOptions options) {
  auto args = Make<ScriptDialogOpeningArgs>(uri, kind, message, defaultText, options);
  ScriptDialogResult r;
  r.handlersCalled = events_.ScriptDialogOpening.Raise(this, args.Get());
  r.calls = args->Calls();
  r.accepted = args->accepted;
  r.resultText = args->resultText;
  // deferralTaken is true once a handler asked for a deferral; deferralCompleted also needs at
  // least one completion on it.
  r.deferralTaken = static_cast<bool>(args->deferral);
  r.deferralCompleted = args->deferral && args->deferral->completions > 0;
  return r;
}

WebResourceResult ScriptedWebView::RaiseWebResourceRequested(const String& uri,
                                                             COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                                                             WebResourceOptions options) {
  auto args = Make<WebResourceRequestedArgs>(uri, context, options);
  WebResourceResult r;
  r.handlersCalled = events_.WebResourceRequested.Raise(this, args.Get());
  r.calls = args->Calls();
  if (ICoreWebView2WebResourceResponse* response = args->response.Get()) {
    // A response made by this test support yields its full record; any other is read through the
    // interface, which gives no headers and leaves the other record fields at their defaults.
    if (auto* ours = dynamic_cast<WebResourceResponse*>(response)) {
      r.response = ours->Record();
    } else {
      // Someone else's object: read what the interface tells.
      ScriptedResponseRecord rec;
      response->get_StatusCode(&rec.statusCode);
      CoTaskMemText reason;
      // The reason is kept only when reading it succeeded.
      if (SUCCEEDED(response->get_ReasonPhrase(&reason))) rec.reasonPhrase = reason.Str();
      ComPtr<IStream> content;
      response->get_Content(&content);
      rec.hasContent = static_cast<bool>(content);
      r.response = rec;
    }
  }
  return r;
}

ScriptedRaise ScriptedWebView::RaiseDOMContentLoaded(UINT64 id) {
  // An id of zero reports the last main-frame navigation.
  auto args = Make<DOMContentLoadedArgs>(id ? id : lastNavigationId_);
  ScriptedRaise r;
  r.handlersCalled = events_.DOMContentLoaded.Raise(static_cast<ICoreWebView2*>(this),
                                                    static_cast<ICoreWebView2DOMContentLoadedEventArgs*>(args.Get()));
  r.calls = args->Calls();
  return r;
}

DownloadStartResult ScriptedWebView::RaiseDownloadStarting(DownloadOptions options) {
  DownloadStartResult r;
  // The download object is returned too, so the test can drive it after the handlers ran.
  r.download = Make<ScriptedDownload>(options);
  r.args = Make<ScriptedDownloadStartingArgs>(r.download.Get(), options);
  r.handlersCalled = events_.DownloadStarting.Raise(static_cast<ICoreWebView2*>(this),
                                                    static_cast<ICoreWebView2DownloadStartingEventArgs*>(r.args.Get()));
  r.calls = r.args->calls;
  return r;
}

NavStartResult ScriptedWebView::RunNavigation(const String& uri, bool userInitiated, bool success,
                                              std::optional<String> source) {
  NavStartResult start = RaiseNavigationStarting(uri, userInitiated);
  // A cancelled navigation completes as OPERATION_CANCELED and changes neither source nor history.
  if (start.cancel.value_or(FALSE)) {
    RaiseNavigationCompleted(false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, false, start.navigationId);
    return start;
  }
  // As the engine raises them: the new source first, so content loading reads it.
  source_ = source.value_or(uri);
  RaiseSourceChanged(true);
  RaiseContentLoading(start.navigationId, !success);
  RaiseHistoryChanged();
  RaiseNavigationCompleted(success,
                           success ? COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN
                                   : COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED,
                           false, start.navigationId);
  return start;
}

// ---- script results, captures ----
bool ScriptedWebView::CompleteScript(HRESULT hr, std::optional<String> json) {
  // Scripts complete oldest first; false means none was waiting.
  if (pendingScripts_.empty()) return false;
  // Popped before Invoke so a handler that starts another script queues behind the rest, not in
  // front.
  PendingScript p = std::move(pendingScripts_.front());
  pendingScripts_.pop_front();
  // With no json, the handler gets a null result string.
  p.handler->Invoke(hr, json ? json->c_str() : nullptr);
  return true;
}

// Returns the same fixed bytes on every call, so tests can compare a completed stream against
// them.
const std::vector<uint8_t>& ScriptedWebView::CaptureBytes() {
  static const std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 's', 'c', 'r', 'i', 'p', 't'};
  return bytes;
}

bool ScriptedWebView::CompleteCapturePreview(HRESULT hr) {
  if (pendingCaptures_.empty()) return false;
  PendingCapture p = std::move(pendingCaptures_.front());
  pendingCaptures_.pop_front();
  // The index stays valid because captures_ only grows.
  ScriptedCapture& c = captures_[p.index];
  // The bytes are written only on success; a failed capture leaves the stream untouched but still
  // counts as completed.
  if (SUCCEEDED(hr) && c.stream) {
    ULONG written = 0;
    c.stream->Write(CaptureBytes().data(), static_cast<ULONG>(CaptureBytes().size()), &written);
  }
  c.completed = true;
  // Captures started without a handler still wait in the queue and complete without a call.
  if (p.handler) p.handler->Invoke(hr);
  return true;
}

// ---- ICoreWebView2 ----
HRESULT ScriptedWebView::get_Settings(ICoreWebView2Settings** settings) {
  // Each call returns a new settings object bound to this web view.
  if (HRESULT hr = Enter("get_Settings"); FAILED(hr)) return hr;
  if (!settings) return Refuse(E_POINTER);
  *settings = new ScriptedSettings(this);
  (*settings)->AddRef();
  return S_OK;
}

HRESULT ScriptedWebView::get_Source(LPWSTR* uri) {
  // On a scripted failure the out pointer is cleared before returning.
  if (HRESULT hr = Enter("get_Source"); FAILED(hr)) {
    if (uri) *uri = nullptr;
    return hr;
  }
  if (!uri) return Refuse(E_POINTER);
  return OutText(source_, uri);
}

HRESULT ScriptedWebView::Navigate(LPCWSTR uri) {
  if (HRESULT hr = Enter("Navigate", uri ? uri : u""); FAILED(hr)) return hr;
  if (!uri) return Refuse(E_INVALIDARG);
  // Every accepted address is logged, whether or not a navigation follows.
  navigations_.emplace_back(uri);
  // With AutoNavigate on, the whole navigation runs as one delivered task, user-initiated and
  // successful; otherwise the call is only logged.
  if (runtime_ && runtime_->AutoNavigate()) {
    ComPtr<ScriptedWebView> keep(this);
    String target(uri);
    Deliver([keep, target] { keep->RunNavigation(target, true); });
  }
  return S_OK;
}

HRESULT ScriptedWebView::NavigateToString(LPCWSTR html) {
  if (HRESULT hr = Enter("NavigateToString", html ? html : u""); FAILED(hr)) return hr;
  if (!html) return Refuse(E_INVALIDARG);
  // Unlike Navigate, the navigation runs whatever AutoNavigate says.
  navigatedStrings_.emplace_back(html);
  // The document's own navigation follows, as the engine runs it: its
  // address is a data address, its source afterwards "about:blank".
  ComPtr<ScriptedWebView> keep(this);
  const String uri = StringDocumentUri(html);
  Deliver([keep, uri] { keep->RunNavigation(uri, true, true, String(u"about:blank")); });
  return S_OK;
}

String ScriptedWebView::StringDocumentUri(const String& html) {
  // The HTML is URL-encoded after the data prefix, so the address carries the whole document.
  return u"data:text/html;charset=utf-8," + TURLEncoding().Encode(html);
}

#define SCRIPTED_EVENT(Name, Handler)                                          \
  HRESULT ScriptedWebView::add_##Name(Handler* h, EventRegistrationToken* t) { \
    return AddHandler(events_.Name, "add_" #Name, h, t);                       \
  }                                                                            \
  HRESULT ScriptedWebView::remove_##Name(EventRegistrationToken t) {           \
    return RemoveHandler(events_.Name, "remove_" #Name, t);                    \
  }
// Expands one add_ and remove_ pair for each event in the list, each routed to the list of the
// same name in events_ and logged under its method name.
TARNWICK_WEBVIEW_ALL_EVENTS(SCRIPTED_EVENT)
#undef SCRIPTED_EVENT

HRESULT ScriptedWebView::ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) {
  if (HRESULT hr = Enter("ExecuteScript", script ? script : u""); FAILED(hr)) return hr;
  if (!script) return Refuse(E_INVALIDARG);
  // Every accepted script is logged with whether it had a handler; without a handler nothing more
  // happens.
  scripts_.push_back({String(script), handler != nullptr});
  if (!handler) return S_OK;
  // The web view's own answer wins; the runtime's is used only when this web view has none.
  ScriptedScriptAnswer answer = scriptAnswer_;
  if (!answer && runtime_) answer = runtime_->ScriptAnswer();
  if (!answer) {
    // With no answer the script waits, its handler held, until CompleteScript.
    pendingScripts_.push_back({String(script), ComPtr<ICoreWebView2ExecuteScriptCompletedHandler>(handler)});
    return S_OK;
  }
  // The answer runs now, at call time; only the handler's invocation goes through delivery.
  auto [result, json] = answer(String(script));
  ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> h(handler);
  Deliver([h, result = result, json = json] { h->Invoke(result, json.c_str()); });
  return S_OK;
}

HRESULT ScriptedWebView::CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT format, IStream* stream,
                                        ICoreWebView2CapturePreviewCompletedHandler* handler) {
  if (HRESULT hr = Enter("CapturePreview"); FAILED(hr)) return hr;
  // A null handler is allowed; only the stream is required.
  if (!stream) return Refuse(E_INVALIDARG);
  captures_.push_back({format, ComPtr<IStream>(stream), handler != nullptr, false});
  // Every capture waits for CompleteCapturePreview, pointing at its entry in captures_ by index.
  pendingCaptures_.push_back({captures_.size() - 1, ComPtr<ICoreWebView2CapturePreviewCompletedHandler>(handler)});
  return S_OK;
}

// These only log the call and return Enter's result; no navigation or window follows.
HRESULT ScriptedWebView::Reload() { return Enter("Reload"); }
HRESULT ScriptedWebView::GoBack() { return Enter("GoBack"); }
HRESULT ScriptedWebView::GoForward() { return Enter("GoForward"); }
HRESULT ScriptedWebView::Stop() { return Enter("Stop"); }
HRESULT ScriptedWebView::OpenDevToolsWindow() { return Enter("OpenDevToolsWindow"); }
HRESULT ScriptedWebView::OpenTaskManagerWindow() { return Enter("OpenTaskManagerWindow"); }

HRESULT ScriptedWebView::PrintToPdf(LPCWSTR resultFilePath, ICoreWebView2PrintSettings* printSettings,
                                    ICoreWebView2PrintToPdfCompletedHandler* handler) {
  if (HRESULT hr = Enter("PrintToPdf", resultFilePath ? resultFilePath : u""); FAILED(hr)) return hr;
  if (!resultFilePath) return Refuse(E_INVALIDARG);
  // Backgrounds default to FALSE and are read from the print settings only when some are given.
  ScriptedPdfPrint print{String(resultFilePath), printSettings != nullptr, FALSE, handler != nullptr};
  if (printSettings) printSettings->get_ShouldPrintBackgrounds(&print.backgrounds);
  pdfPrints_.push_back(print);
  if (handler) {
    ComPtr<ICoreWebView2PrintToPdfCompletedHandler> keep(handler);
    // The completion always reports S_OK and TRUE; no file is written.
    Deliver([keep] { keep->Invoke(S_OK, TRUE); });
  }
  return S_OK;
}

HRESULT ScriptedWebView::ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND printDialogKind) {
  if (HRESULT hr =
          Enter("ShowPrintUI", printDialogKind == COREWEBVIEW2_PRINT_DIALOG_KIND_SYSTEM ? u"System" : u"Browser");
      FAILED(hr))
    return hr;
  printDialogs_.push_back(printDialogKind);
  return S_OK;
}

HRESULT ScriptedWebView::QueryInterface(REFIID iid, void** object) {
  // Interfaces named through RemoveInterface are refused; once detached, the web view answers
  // every query the base supports.
  if (runtime_ && runtime_->Lacks(iid)) {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
  }
  return RuntimeClass::QueryInterface(iid, object);
}

HRESULT ScriptedWebView::PostWebMessageAsJson(LPCWSTR json) {
  if (HRESULT hr = Enter("PostWebMessageAsJson", json ? json : u""); FAILED(hr)) return hr;
  if (!json) return Refuse(E_INVALIDARG);
  webMessages_.emplace_back(json);
  return S_OK;
}

HRESULT ScriptedWebView::CallDevToolsProtocolMethod(LPCWSTR method, LPCWSTR paramsJson,
                                                    ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* h) {
  if (HRESULT hr = Enter("CallDevToolsProtocolMethod", method ? method : u""); FAILED(hr)) return hr;
  // Both the method and its parameters are required; the completion, if any, answers with an empty
  // JSON object.
  if (!method || !paramsJson) return Refuse(E_INVALIDARG);
  devToolsCalls_.push_back({String(method), String(paramsJson)});
  if (h) {
    ComPtr<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler> keep(h);
    Deliver([keep] { keep->Invoke(S_OK, u"{}"); });
  }
  return S_OK;
}

HRESULT ScriptedWebView::get_BrowserProcessId(UINT* pid) {
  if (HRESULT hr = Enter("get_BrowserProcessId"); FAILED(hr)) return hr;
  // The id was assigned by the runtime when it created this web view.
  return Out(processId_, pid);
}

HRESULT ScriptedWebView::get_CanGoBack(BOOL* v) {
  if (HRESULT hr = Enter("get_CanGoBack"); FAILED(hr)) return hr;
  return OutBool(canGoBack_, v);
}

HRESULT ScriptedWebView::get_CanGoForward(BOOL* v) {
  if (HRESULT hr = Enter("get_CanGoForward"); FAILED(hr)) return hr;
  return OutBool(canGoForward_, v);
}

HRESULT ScriptedWebView::GetDevToolsProtocolEventReceiver(LPCWSTR eventName,
                                                          ICoreWebView2DevToolsProtocolEventReceiver** receiver) {
  if (HRESULT hr = Enter("GetDevToolsProtocolEventReceiver", eventName ? eventName : u""); FAILED(hr)) return hr;
  if (!eventName) return Refuse(E_INVALIDARG);
  if (!receiver) return Refuse(E_POINTER);
  // Every request is logged by name, and each call returns a new receiver.
  devToolsAsked_.emplace_back(eventName);
  *receiver = new ScriptedDevToolsReceiver(this, eventName);
  (*receiver)->AddRef();
  return S_OK;
}

HRESULT ScriptedWebView::get_DocumentTitle(LPWSTR* title) {
  if (HRESULT hr = Enter("get_DocumentTitle"); FAILED(hr)) {
    if (title) *title = nullptr;
    return hr;
  }
  if (!title) return Refuse(E_POINTER);
  return OutText(title_, title);
}

HRESULT ScriptedWebView::get_ContainsFullScreenElement(BOOL* v) {
  if (HRESULT hr = Enter("get_ContainsFullScreenElement"); FAILED(hr)) return hr;
  return OutBool(fullScreen_, v);
}

HRESULT ScriptedWebView::AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  if (HRESULT hr = Enter("AddWebResourceRequestedFilter", uri ? uri : u""); FAILED(hr)) return hr;
  if (!uri) return Refuse(E_INVALIDARG);
  // filtersAdded_ and filtersRemoved_ log every call, while filters_ holds the filters currently
  // in force.
  filtersAdded_.push_back({String(uri), context});
  filters_.push_back({String(uri), context});
  return S_OK;
}

HRESULT ScriptedWebView::RemoveWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  if (HRESULT hr = Enter("RemoveWebResourceRequestedFilter", uri ? uri : u""); FAILED(hr)) return hr;
  if (!uri) return Refuse(E_INVALIDARG);
  filtersRemoved_.push_back({String(uri), context});
  // Only the first matching filter is removed, so a filter added twice needs two removals;
  // removing one that is absent still succeeds.
  auto it = std::find_if(filters_.begin(), filters_.end(),
                         [&](const ScriptedFilter& f) { return f.uri == uri && f.context == context; });
  if (it != filters_.end()) filters_.erase(it);
  return S_OK;
}

HRESULT ScriptedWebView::NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* request) {
  if (HRESULT hr = Enter("NavigateWithWebResourceRequest"); FAILED(hr)) return hr;
  if (!request) return Refuse(E_INVALIDARG);
  ScriptedPostedRequest posted;
  CoTaskMemText text;
  // The same text holder is reused for each read.
  if (SUCCEEDED(request->get_Uri(&text))) posted.uri = text.Str();
  if (SUCCEEDED(request->get_Method(&text))) posted.method = text.Str();
  ComPtr<ICoreWebView2HttpRequestHeaders> headers;
  if (SUCCEEDED(request->get_Headers(&headers)) && headers) {
    // Content-Type is the only header read.
    if (SUCCEEDED(headers->GetHeader(u"Content-Type", &text))) posted.contentType = text.Str();
  }
  // The body is read whole from the stream's start now and never again.
  ComPtr<IStream> content;
  if (SUCCEEDED(request->get_Content(&content)) && content) {
    posted.hadContent = true;
    // Seeks to the start (origin 0 is the beginning) and reads in chunks of 4096 bytes until a
    // read returns nothing.
    content->Seek(0, 0, nullptr);
    char buffer[4096];
    for (;;) {
      ULONG got = 0;
      content->Read(buffer, sizeof buffer, &got);
      if (got == 0) break;
      posted.body.append(buffer, got);
    }
  }
  posted_.push_back(std::move(posted));
  // The request's address is logged as a navigation, but no navigation events are raised.
  navigations_.push_back(posted_.back().uri);
  return S_OK;
}
