#pragma once
// A web view of the scripted runtime: records every call the program makes,
// holds the state a test sets, and raises events with the arguments a test
// gives. Its controller and settings objects forward to it, so all of a web
// view's state is read here.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/ScriptedDownload.h"
#include "support/ScriptedRecords.h"
#include "webview/EventList.h"
#include "webview/WebView2.h"

class ScriptedRuntime;
class ScriptedController;
class ScriptedSettings;
class ScriptedDevToolsReceiver;

using ScriptedScriptAnswer = std::function<std::pair<HRESULT, String>(const String& script)>;

class ScriptedWebView : public RuntimeClass<ICoreWebView2_16> {
 public:
  ScriptedWebView(ScriptedRuntime* runtime, HWND parent, UINT processId);

  // ---- state the test sets ----
  void SetSource(const String& uri) { source_ = uri; }
  void SetDocumentTitle(const String& title) { title_ = title; }
  void SetCanGoBack(bool v) { canGoBack_ = v; }
  void SetCanGoForward(bool v) { canGoForward_ = v; }
  void SetBrowserProcessId(UINT pid) { processId_ = pid; }
  void SetContainsFullScreenElement(bool v) { fullScreen_ = v; }

  // ---- state as the program left it ----
  const String& Source() const { return source_; }
  const String& DocumentTitle() const { return title_; }
  UINT BrowserProcessId() const { return processId_; }
  const ScriptedSettingsValues& Settings() const { return settings_; }
  ICoreWebView2Controller* Controller() const;
  HWND ParentWindow() const { return parent_; }
  const RECT& Bounds() const { return bounds_; }
  double ZoomFactor() const { return zoom_; }
  bool IsVisible() const { return visible_; }
  bool IsClosed() const { return closed_; }

  // ---- records ----
  const std::vector<ScriptedCall>& Calls() const { return calls_; }
  // Calls of that name that succeeded.
  int CallCount(const std::string& method) const;
  // Calls of that name, failed ones included.
  int Attempts(const std::string& method) const;
  const std::vector<String>& Navigations() const { return navigations_; }
  const std::vector<String>& NavigatedStrings() const { return navigatedStrings_; }
  const std::vector<ScriptedScript>& Scripts() const { return scripts_; }
  std::vector<String> PendingScripts() const;
  const std::vector<ScriptedFilter>& FiltersAdded() const { return filtersAdded_; }
  const std::vector<ScriptedFilter>& FiltersRemoved() const { return filtersRemoved_; }
  // The filters registered right now.
  const std::vector<ScriptedFilter>& Filters() const { return filters_; }
  const std::vector<RECT>& BoundsWrites() const { return boundsWrites_; }
  const std::vector<double>& ZoomWrites() const { return zoomWrites_; }
  const std::vector<COREWEBVIEW2_MOVE_FOCUS_REASON>& FocusMoves() const { return focusMoves_; }
  const std::vector<String>& WebMessagesPosted() const { return webMessages_; }
  const std::vector<String>& DevToolsReceiversAsked() const { return devToolsAsked_; }
  const std::vector<ScriptedDevToolsCall>& DevToolsMethodsCalled() const { return devToolsCalls_; }
  const std::vector<ScriptedCapture>& Captures() const { return captures_; }
  const std::vector<ScriptedPdfPrint>& PdfPrints() const { return pdfPrints_; }
  const std::vector<COREWEBVIEW2_PRINT_DIALOG_KIND>& PrintDialogsShown() const { return printDialogs_; }
  const std::vector<ScriptedPostedRequest>& PostedRequests() const { return posted_; }

  // ---- failures: the named method returns hr, once or until cleared ----
  void FailNext(const std::string& method, HRESULT hr);
  void Fail(const std::string& method, HRESULT hr);
  void ClearFailures();

  // ---- script results ----
  // With an answer set, every script with a handler is answered through the
  // runtime's delivery; without one, scripts wait for CompleteScript.
  void SetScriptAnswer(ScriptedScriptAnswer answer) { scriptAnswer_ = std::move(answer); }
  // Completes the oldest waiting script (json empty: a null text); false when none waits.
  bool CompleteScript(HRESULT hr, std::optional<String> json);
  bool CompleteNextScript(const String& json) { return CompleteScript(S_OK, json); }
  // Writes CaptureBytes() into the oldest waiting capture's stream (on success)
  // and calls its handler; false when none waits.
  bool CompleteCapturePreview(HRESULT hr);
  static const std::vector<uint8_t>& CaptureBytes();

  // ---- events ----
  // Handlers registered now; names as in add_<Name>, "ZoomFactorChanged" for the controller's.
  int HandlerCount(const std::string& event) const;
  int DevToolsHandlerCount(const String& eventName) const;

  NavStartResult RaiseNavigationStarting(const String& uri, bool userInitiated, NavOptions options = {});
  // Without an id, the last navigation's.
  ScriptedRaise RaiseNavigationCompleted(bool success,
                                         COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN,
                                         bool frame = false, std::optional<UINT64> id = {});
  ScriptedRaise RaiseContentLoading(UINT64 id, bool isErrorPage);
  ScriptedRaise RaiseSourceChanged(bool isNewDocument);
  int RaiseHistoryChanged();
  // Sets the title, then raises.
  int RaiseDocumentTitleChanged(const String& title);
  // Sets the zoom, then raises on the controller.
  int RaiseZoomFactorChanged(double zoom);
  int RaiseContainsFullScreenElementChanged(bool contains);
  int RaiseWindowCloseRequested();
  // text: what TryGetWebMessageAsString gives; without one it fails as for a non-string message.
  ScriptedRaise RaiseWebMessageReceived(const String& json, std::optional<String> text = {});
  ScriptedRaise RaiseDevToolsProtocolEvent(const String& eventName, const String& parameterJson);
  int RaiseProcessFailed(COREWEBVIEW2_PROCESS_FAILED_KIND kind);
  NewWindowResult RaiseNewWindowRequested(const String& uri, bool userInitiated, NewWindowOptions options = {});
  PermissionResult RaisePermissionRequested(const String& uri, COREWEBVIEW2_PERMISSION_KIND kind, bool userInitiated,
                                            PermissionOptions options = {});
  ScriptDialogResult RaiseScriptDialogOpening(const String& uri, COREWEBVIEW2_SCRIPT_DIALOG_KIND kind,
                                              const String& message, const String& defaultText,
                                              ScriptDialogOptions options = {});
  WebResourceResult RaiseWebResourceRequested(const String& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                                              WebResourceOptions options = {});

  ScriptedRaise RaiseDOMContentLoaded(UINT64 id = 0);
  DownloadStartResult RaiseDownloadStarting(DownloadOptions options = {});

  // A whole navigation as the engine runs it: starting; if not cancelled,
  // the new source, source changed, content loading, history changed, completed;
  // if cancelled, completed with OPERATION_CANCELED. The new source is
  // `source` where the document's address is not its source (uri otherwise).
  NavStartResult RunNavigation(const String& uri, bool userInitiated, bool success = true,
                               std::optional<String> source = std::nullopt);
  // The address under which a NavigateToString document's navigation starts.
  static String StringDocumentUri(const String& html);

  // ---- ICoreWebView2 ----
  TARNWICK_WEBVIEW_ALL_EVENTS(TARNWICK_EVENT_OVERRIDE)
  HRESULT get_Settings(ICoreWebView2Settings** settings) override;
  HRESULT get_Source(LPWSTR* uri) override;
  HRESULT Navigate(LPCWSTR uri) override;
  HRESULT NavigateToString(LPCWSTR html) override;
  HRESULT ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
  HRESULT CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT format, IStream* stream,
                         ICoreWebView2CapturePreviewCompletedHandler* handler) override;
  HRESULT Reload() override;
  HRESULT PostWebMessageAsJson(LPCWSTR json) override;
  HRESULT CallDevToolsProtocolMethod(LPCWSTR method, LPCWSTR paramsJson,
                                     ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* h) override;
  HRESULT get_BrowserProcessId(UINT* pid) override;
  HRESULT get_CanGoBack(BOOL* v) override;
  HRESULT get_CanGoForward(BOOL* v) override;
  HRESULT GoBack() override;
  HRESULT GoForward() override;
  HRESULT GetDevToolsProtocolEventReceiver(LPCWSTR eventName,
                                           ICoreWebView2DevToolsProtocolEventReceiver** receiver) override;
  HRESULT Stop() override;
  HRESULT get_DocumentTitle(LPWSTR* title) override;
  HRESULT get_ContainsFullScreenElement(BOOL* v) override;
  HRESULT AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
  HRESULT RemoveWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
  HRESULT OpenDevToolsWindow() override;
  // ---- ICoreWebView2_6, _7, _16 ----
  HRESULT OpenTaskManagerWindow() override;
  HRESULT PrintToPdf(LPCWSTR resultFilePath, ICoreWebView2PrintSettings* printSettings,
                     ICoreWebView2PrintToPdfCompletedHandler* handler) override;
  HRESULT ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND printDialogKind) override;
  // Interfaces the runtime was told to lack are not answered.
  HRESULT QueryInterface(REFIID iid, void** object) override;

  // ---- ICoreWebView2_2, ICoreWebView2_4 ----
  HRESULT NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* request) override;

 private:
  friend class ScriptedRuntime;
  friend class ScriptedEnvironment;
  friend class ScriptedController;
  friend class ScriptedSettings;
  friend class ScriptedDevToolsReceiver;

  struct PendingScript {
    String script;
    ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> handler;
  };
  struct PendingCapture {
    size_t index = 0;
    ComPtr<ICoreWebView2CapturePreviewCompletedHandler> handler;
  };

  // Records the call and answers with an injected failure, or with the
  // closed state's error; S_OK lets the call go on.
  HRESULT Enter(const char* method, StringView argument = {});
  // Marks the call just entered as refused.
  HRESULT Refuse(HRESULT hr);
  template <class H>
  HRESULT AddHandler(EventList<H>& list, const char* method, H* handler, EventRegistrationToken* token);
  template <class H>
  HRESULT RemoveHandler(EventList<H>& list, const char* method, EventRegistrationToken token);
  void Deliver(std::function<void()> task);
  // Makes this web view's controller (the web view keeps no reference to it).
  ComPtr<ICoreWebView2Controller> AttachController();
  void Detach();

  ScriptedRuntime* runtime_;
  ScriptedController* controller_ = nullptr;
  HWND parent_;
  UINT processId_;
  String source_ = u"about:blank";
  String title_;
  bool canGoBack_ = false;
  bool canGoForward_ = false;
  bool fullScreen_ = false;
  ScriptedSettingsValues settings_;
  RECT bounds_;
  double zoom_ = 1.0;
  bool visible_ = true;
  bool closed_ = false;

  std::vector<ScriptedCall> calls_;
  std::vector<String> navigations_;
  std::vector<String> navigatedStrings_;
  std::vector<ScriptedScript> scripts_;
  std::deque<PendingScript> pendingScripts_;
  ScriptedScriptAnswer scriptAnswer_;
  std::vector<ScriptedFilter> filtersAdded_;
  std::vector<ScriptedFilter> filtersRemoved_;
  std::vector<ScriptedFilter> filters_;
  std::vector<RECT> boundsWrites_;
  std::vector<double> zoomWrites_;
  std::vector<COREWEBVIEW2_MOVE_FOCUS_REASON> focusMoves_;
  std::vector<String> webMessages_;
  std::vector<String> devToolsAsked_;
  std::vector<ScriptedDevToolsCall> devToolsCalls_;
  std::vector<ScriptedCapture> captures_;
  std::deque<PendingCapture> pendingCaptures_;
  std::vector<ScriptedPdfPrint> pdfPrints_;
  std::vector<COREWEBVIEW2_PRINT_DIALOG_KIND> printDialogs_;
  std::vector<ScriptedPostedRequest> posted_;

  // While a raise watches the order, every call is also noted here.
  std::vector<std::string>* order_ = nullptr;
  std::map<std::string, std::deque<HRESULT>> failNext_;
  std::map<std::string, HRESULT> failAlways_;
  WebViewEventLists events_;
  ControllerEventLists controllerEvents_;
  // By the DevTools protocol event's name.
  std::map<String, EventList<ICoreWebView2DevToolsProtocolEventReceivedEventHandler>> devToolsEvents_;
  UINT64 nextNavigationId_ = 1;
  UINT64 lastNavigationId_ = 0;
};
