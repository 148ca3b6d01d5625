#pragma once
// The web-view runtime for unit tests: installs itself as the environment
// factory while it lives, creates scripted environments and web views, and
// lets the test decide every outcome. One per test.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/ScriptedRecords.h"
#include "support/ScriptedWebView.h"
#include "webview/WebView2.h"

class ScriptedEnvironment;

class ScriptedRuntime {
 public:
  // Queued: completions wait for Pump(), as the real runtime answers later.
  enum class Delivery { Queued, Synchronous };
  // InCall: the creating call itself returns the failure; ThroughHandler:
  // the call succeeds and the completion handler gets the failure.
  enum class FailMode { InCall, ThroughHandler };

  ScriptedRuntime();
  ~ScriptedRuntime();
  ScriptedRuntime(const ScriptedRuntime&) = delete;
  ScriptedRuntime& operator=(const ScriptedRuntime&) = delete;

  // ---- creation ----
  void SetDelivery(Delivery d) { delivery_ = d; }
  Delivery GetDelivery() const { return delivery_; }
  // Every later creation fails so until SucceedCreation (or S_OK here).
  void FailEnvironmentCreation(HRESULT hr, FailMode mode = FailMode::ThroughHandler);
  void FailControllerCreation(HRESULT hr, FailMode mode = FailMode::ThroughHandler);
  void SucceedCreation();
  // Runs every queued completion in order, those queued meanwhile too; returns how many ran.
  int Pump();
  size_t PendingCount() const { return queue_.size(); }

  // Every environment request, in order, failed ones included.
  const std::vector<TWebViewEnvironmentOptions>& EnvironmentRequests() const { return requests_; }
  const TWebViewEnvironmentOptions* LastEnvironmentRequest() const;
  int EnvironmentCount() const { return environmentCount_; }
  int ControllerCount() const { return static_cast<int>(webViews_.size()); }
  ScriptedWebView* LastWebView() const;
  std::vector<ScriptedWebView*> WebViews() const;

  // ---- environment ----
  void SetBrowserVersion(const String& v) { browserVersion_ = v; }
  const String& BrowserVersion() const { return browserVersion_; }
  // What GetAvailableCoreWebView2BrowserVersionString reports ("" as none installed).
  void SetAvailableVersion(const String& v) { availableVersion_ = v; }
  const std::vector<String>& VersionQueries() const { return versionQueries_; }
  // Every CreateWebResourceResponse that succeeded, in order.
  const std::vector<ScriptedResponseRecord>& ResponsesCreated() const { return responses_; }
  // The headers text of every request CreateWebResourceRequest made, in order.
  const std::vector<String>& RequestsCreated() const { return requestsCreated_; }
  // Runs as any request CreateWebResourceRequest made is destroyed (empty: nothing).
  void SetOnRequestDestroyed(std::function<void()> f) { *requestDestroyed_ = std::move(f); }
  std::weak_ptr<std::function<void()>> RequestDestroyedHook() const { return requestDestroyed_; }

  // ---- interfaces ----
  // Environments and web views of this runtime then answer no query for it,
  // as an older runtime would (e.g. "ICoreWebView2_6").
  void RemoveInterface(const std::string& iid) { missing_.insert(iid); }
  bool Lacks(REFIID iid) const { return missing_.count(std::string(iid)) != 0; }

  // ---- failures ----
  // For every scripted object of this runtime (environment, controller,
  // web view, settings, receivers), by method name; a web view's own
  // failures come first.
  void FailNext(const std::string& method, HRESULT hr);
  void Fail(const std::string& method, HRESULT hr);
  void ClearFailures();
  // Calls on environments and the factory itself.
  const std::vector<ScriptedCall>& Calls() const { return calls_; }
  int CallCount(const std::string& method) const;

  // ---- behaviour of new and existing web views ----
  // Used by web views that have no answer of their own.
  void SetScriptAnswer(ScriptedScriptAnswer answer) { scriptAnswer_ = std::move(answer); }
  const ScriptedScriptAnswer& ScriptAnswer() const { return scriptAnswer_; }
  // When on, a successful Navigate runs the whole navigation through delivery.
  void SetAutoNavigate(bool on) { autoNavigate_ = on; }
  bool AutoNavigate() const { return autoNavigate_; }

  // ---- for the scripted objects ----
  void Deliver(std::function<void()> task);
  HRESULT TakeFailure(const std::string& method);
  HRESULT Enter(const char* method, StringView argument = {});
  HRESULT Refuse(HRESULT hr);
  void NoteResponse(const ScriptedResponseRecord& r) { responses_.push_back(r); }
  void NoteRequestCreated(const String& headers) { requestsCreated_.push_back(headers); }
  HRESULT CreateController(HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler);

 private:
  HRESULT CreateEnvironment(const TWebViewEnvironmentOptions& options,
                            ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

  Delivery delivery_ = Delivery::Queued;
  HRESULT environmentFailure_ = S_OK;
  FailMode environmentFailMode_ = FailMode::ThroughHandler;
  HRESULT controllerFailure_ = S_OK;
  FailMode controllerFailMode_ = FailMode::ThroughHandler;
  std::deque<std::function<void()>> queue_;

  std::vector<TWebViewEnvironmentOptions> requests_;
  int environmentCount_ = 0;
  std::vector<ComPtr<ScriptedEnvironment>> environments_;
  std::vector<ComPtr<ScriptedWebView>> webViews_;
  std::vector<ComPtr<ICoreWebView2Controller>> controllers_;
  UINT nextProcessId_ = 4100;

  String browserVersion_ = u"102.0.5005.177";
  String availableVersion_ = u"102.0.5005.177";
  std::vector<String> versionQueries_;
  std::vector<ScriptedResponseRecord> responses_;
  std::vector<String> requestsCreated_;
  std::shared_ptr<std::function<void()>> requestDestroyed_ = std::make_shared<std::function<void()>>();

  std::map<std::string, std::deque<HRESULT>> failNext_;
  std::map<std::string, HRESULT> failAlways_;
  std::vector<ScriptedCall> calls_;
  ScriptedScriptAnswer scriptAnswer_;
  bool autoNavigate_ = false;
  std::set<std::string> missing_;
};
