/*
 * Scripts a WebView2 runtime for tests. The constructor installs it as the program's environment
 * factory and version query, and each successful environment request yields a ScriptedEnvironment
 * whose controllers are ScriptedWebViews. Every scripted entry point first calls Enter, which
 * takes the next scripted failure for that method name, one-shot failures before standing ones,
 * and logs the call; Refuse then rewrites that logged result when an argument check fails, so
 * CallCount counts only calls that succeeded. Completions pass through Deliver, which runs them at
 * once or queues them for Pump. The destructor removes the hooks, drops queued completions and
 * detaches every environment and web view so that objects the program still holds stop calling
 * back.
 */
#include "support/ScriptedRuntime.h"

#include <algorithm>

#include "support/ScriptedEventArgs.h"
#include "webview/PrintSettings.h"

// The environment: makes controllers and responses as its runtime decides.
class ScriptedEnvironment : public RuntimeClass<ICoreWebView2Environment6> {
 public:
  // Holds a raw pointer to its runtime; the runtime's destructor nulls it through Detach, after
  // which the creation methods return E_UNEXPECTED.
  ScriptedEnvironment(ScriptedRuntime* runtime, TWebViewEnvironmentOptions options)
      : runtime_(runtime), options_(std::move(options)) {}

  HRESULT CreateCoreWebView2Controller(HWND parent,
                                       ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* h) override {
    if (!runtime_) return E_UNEXPECTED;
    return runtime_->CreateController(parent, h);
  }

  HRESULT CreateWebResourceResponse(IStream* content, int statusCode, LPCWSTR reasonPhrase, LPCWSTR headers,
                                    ICoreWebView2WebResourceResponse** response) override {
    // Clears the out pointer first so every failing path, scripted or not, leaves it null.
    if (response) *response = nullptr;
    if (!runtime_) return E_UNEXPECTED;
    // The reason phrase is logged as the call's argument; a scripted failure returns before the
    // out pointer is checked, so a null pointer is only reported when no failure was scripted.
    if (HRESULT hr = runtime_->Enter("CreateWebResourceResponse", reasonPhrase ? reasonPhrase : u""); FAILED(hr))
      return hr;
    if (!response) return runtime_->Refuse(E_POINTER);
    ScriptedResponseRecord record;
    record.statusCode = statusCode;
    record.reasonPhrase = reasonPhrase ? reasonPhrase : u"";
    record.headers = headers ? headers : u"";
    record.hasContent = content != nullptr;
    record.createdByRuntime = true;
    // Recorded only after the pointer checks pass, so ResponsesCreated lists just the responses
    // handed out.
    runtime_->NoteResponse(record);
    *response = new scripted::WebResourceResponse(content, record);
    (*response)->AddRef();
    return S_OK;
  }

  HRESULT get_BrowserVersionString(LPWSTR* version) override {
    if (version) *version = nullptr;
    if (!runtime_) return E_UNEXPECTED;
    if (HRESULT hr = runtime_->Enter("get_BrowserVersionString"); FAILED(hr)) return hr;
    if (!version) return runtime_->Refuse(E_POINTER);
    // Reports whatever SetBrowserVersion last stored.
    return OutText(runtime_->BrowserVersion(), version);
  }

  HRESULT CreateWebResourceRequest(LPCWSTR uri, LPCWSTR method, IStream* postData, LPCWSTR headers,
                                   ICoreWebView2WebResourceRequest** request) override {
    if (request) *request = nullptr;
    if (!runtime_) return E_UNEXPECTED;
    if (HRESULT hr = runtime_->Enter("CreateWebResourceRequest", uri ? uri : u""); FAILED(hr)) return hr;
    // Headers and post data may be null; uri, method and the out pointer may not.
    if (!uri || !method || !request) return runtime_->Refuse(E_INVALIDARG);
    auto made = Make<scripted::WebResourceRequest>(uri, method);
    made->put_Content(postData);
    ComPtr<ICoreWebView2HttpRequestHeaders> h;
    made->get_Headers(&h);
    // "Name: value" lines separated by CR LF.
    String rest = headers ? String(headers) : String();
    // Example: "A: 1\r\nB:2" gives the lines "A: 1" and "B:2", set as A=1 and B=2 after trimming;
    // the last line needs no trailing CR LF because find returns npos and rest becomes empty;
    // lines without a colon, blank ones included, are skipped.
    while (!rest.empty()) {
      size_t end = rest.find(u"\r\n");
      String line = rest.substr(0, end);
      rest = end == String::npos ? String() : rest.substr(end + 2);
      size_t colon = line.find(u':');
      if (colon == String::npos) continue;
      h->SetHeader(Trim(line.substr(0, colon)).c_str(), Trim(line.substr(colon + 1)).c_str());
    }
    // Logs the raw headers text, empty when null, not the parsed headers.
    runtime_->NoteRequestCreated(String(headers ? headers : u""));
    // The request holds only a weak reference to the runtime's hook, so a request that outlives
    // the runtime runs nothing; an empty hook is skipped too.
    made->onDestroyed = [hook = runtime_->RequestDestroyedHook()] {
      if (auto f = hook.lock(); f && *f) (*f)();
    };
    *request = made.Detach();
    return S_OK;
  }

  HRESULT CreatePrintSettings(ICoreWebView2PrintSettings** printSettings) override {
    if (printSettings) *printSettings = nullptr;
    if (!runtime_) return E_UNEXPECTED;
    if (HRESULT hr = runtime_->Enter("CreatePrintSettings"); FAILED(hr)) return hr;
    if (!printSettings) return runtime_->Refuse(E_POINTER);
    *printSettings = Make<PrintSettingsObject>().Detach();
    return S_OK;
  }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    // Interfaces named through RemoveInterface are refused before the base lookup; a detached
    // environment answers every query the base supports.
    if (runtime_ && runtime_->Lacks(iid)) {
      if (object) *object = nullptr;
      return E_NOINTERFACE;
    }
    return RuntimeClass::QueryInterface(iid, object);
  }

  const TWebViewEnvironmentOptions& Options() const { return options_; }
  void Detach() { runtime_ = nullptr; }

 private:
  ScriptedRuntime* runtime_;
  TWebViewEnvironmentOptions options_;
};

ScriptedRuntime::ScriptedRuntime() {
  // The factory and version query capture this, so the destructor must remove them before the
  // runtime goes away.
  SetWebViewEnvironmentFactory([this](const TWebViewEnvironmentOptions& options,
                                      ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    return CreateEnvironment(options, handler);
  });
  SetWebViewVersionQuery([this](const String& folder) {
    // Each query logs the folder asked about and answers with the scripted available version.
    versionQueries_.push_back(folder);
    return availableVersion_;
  });
}

ScriptedRuntime::~ScriptedRuntime() {
  SetWebViewEnvironmentFactory(nullptr);
  SetWebViewVersionQuery(nullptr);
  // Objects the program still holds outlive us; they must not call back.
  queue_.clear();
  for (auto& e : environments_) e->Detach();
  for (auto& w : webViews_) w->Detach();
}

// Applies to every later creation until changed; passing S_OK turns failure off.
void ScriptedRuntime::FailEnvironmentCreation(HRESULT hr, FailMode mode) {
  environmentFailure_ = hr;
  environmentFailMode_ = mode;
}

void ScriptedRuntime::FailControllerCreation(HRESULT hr, FailMode mode) {
  controllerFailure_ = hr;
  controllerFailMode_ = mode;
}

// Resets only the two failure codes; the fail modes stay as last set and matter again at the next
// failure.
void ScriptedRuntime::SucceedCreation() {
  environmentFailure_ = S_OK;
  controllerFailure_ = S_OK;
}

int ScriptedRuntime::Pump() {
  int ran = 0;
  while (!queue_.empty()) {
    // The task is moved out and popped before it runs, so a task may queue more work; the loop
    // runs that work too before returning.
    std::function<void()> task = std::move(queue_.front());
    queue_.pop_front();
    task();
    ++ran;
  }
  return ran;
}

void ScriptedRuntime::Deliver(std::function<void()> task) {
  // Synchronous delivery invokes the completion before the creating call returns.
  if (delivery_ == Delivery::Synchronous) {
    task();
    return;
  }
  queue_.push_back(std::move(task));
}

const TWebViewEnvironmentOptions* ScriptedRuntime::LastEnvironmentRequest() const {
  return requests_.empty() ? nullptr : &requests_.back();
}

ScriptedWebView* ScriptedRuntime::LastWebView() const { return webViews_.empty() ? nullptr : webViews_.back().Get(); }

std::vector<ScriptedWebView*> ScriptedRuntime::WebViews() const {
  std::vector<ScriptedWebView*> r;
  for (const auto& w : webViews_) r.push_back(w.Get());
  return r;
}

void ScriptedRuntime::FailNext(const std::string& method, HRESULT hr) { failNext_[method].push_back(hr); }
void ScriptedRuntime::Fail(const std::string& method, HRESULT hr) { failAlways_[method] = hr; }
void ScriptedRuntime::ClearFailures() {
  failNext_.clear();
  failAlways_.clear();
}

// One-shot failures for a method are used up in the order queued; once none is left, the standing
// failure applies, if one is set.
HRESULT ScriptedRuntime::TakeFailure(const std::string& method) {
  if (auto it = failNext_.find(method); it != failNext_.end() && !it->second.empty()) {
    HRESULT hr = it->second.front();
    it->second.pop_front();
    return hr;
  }
  if (auto a = failAlways_.find(method); a != failAlways_.end()) return a->second;
  return S_OK;
}

HRESULT ScriptedRuntime::Enter(const char* method, StringView argument) {
  HRESULT hr = TakeFailure(method);
  calls_.push_back({method, String(argument), hr});
  return hr;
}

// Rewrites the result of the call Enter just logged, so an argument error counts as a failed call.
HRESULT ScriptedRuntime::Refuse(HRESULT hr) {
  if (!calls_.empty()) calls_.back().result = hr;
  return hr;
}

int ScriptedRuntime::CallCount(const std::string& method) const {
  // Calls that failed, by script or by Refuse, are left out of the count.
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const ScriptedCall& c) {
    return c.method == method && SUCCEEDED(c.result);
  }));
}

HRESULT ScriptedRuntime::CreateEnvironment(const TWebViewEnvironmentOptions& options,
                                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  // The request is logged before any failure check, so failed requests still appear in
  // EnvironmentRequests.
  requests_.push_back(options);
  if (HRESULT hr = Enter("CreateCoreWebView2EnvironmentWithOptions", options.UserDataFolder); FAILED(hr)) return hr;
  if (!handler) return Refuse(E_INVALIDARG);
  // In InCall mode the factory call itself returns the failure and the handler is never invoked.
  if (FAILED(environmentFailure_) && environmentFailMode_ == FailMode::InCall) return Refuse(environmentFailure_);
  // The ComPtr keeps the handler alive until the delivered completion runs.
  ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> h(handler);
  if (FAILED(environmentFailure_)) {
    HRESULT hr = environmentFailure_;
    // ThroughHandler: the call reports S_OK and the handler later receives the failure with no
    // environment.
    Deliver([h, hr] { h->Invoke(hr, nullptr); });
    return S_OK;
  }
  auto env = Make<ScriptedEnvironment>(this, options);
  environments_.push_back(env);
  // Counts only environments actually created.
  ++environmentCount_;
  Deliver([h, env] { h->Invoke(S_OK, env.Get()); });
  return S_OK;
}

HRESULT ScriptedRuntime::CreateController(HWND parent,
                                          ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  if (HRESULT hr = Enter("CreateCoreWebView2Controller"); FAILED(hr)) return hr;
  if (!handler) return Refuse(E_INVALIDARG);
  if (FAILED(controllerFailure_) && controllerFailMode_ == FailMode::InCall) return Refuse(controllerFailure_);
  ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> h(handler);
  if (FAILED(controllerFailure_)) {
    HRESULT hr = controllerFailure_;
    Deliver([h, hr] { h->Invoke(hr, nullptr); });
    return S_OK;
  }
  // Each web view takes the next process id in turn.
  auto webView = Make<ScriptedWebView>(this, parent, nextProcessId_++);
  ComPtr<ICoreWebView2Controller> controller = webView->AttachController();
  // The runtime keeps both the web view and its controller alive; ControllerCount counts web
  // views.
  webViews_.push_back(webView);
  controllers_.push_back(controller);
  Deliver([h, controller] { h->Invoke(S_OK, controller.Get()); });
  return S_OK;
}
