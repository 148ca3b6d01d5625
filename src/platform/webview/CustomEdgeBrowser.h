#pragma once
// The web-view control: creates the environment and controller on its host
// window, keeps the address to open, maps the runtime's events to its own and
// contains every exception a handler lets escape.
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "base/String.h"
#include "webview/WebView2.h"

enum class TBrowserControlState { None, Creating, Created, Failed };
enum class TPreviewFormat { PNG, JPEG };
enum class TPrintUIDialogKind { Browser, System };

class TCustomEdgeBrowser;

// Arguments objects: valid only while the handler runs.
template <class I>
class TEdgeEventArgs {
 public:
  explicit TEdgeEventArgs(I* args) : args_(args) {}
  I* ArgsInterface() const { return args_.Get(); }

 private:
  ComPtr<I> args_;
};
using TNavigationStartingEventArgs = TEdgeEventArgs<ICoreWebView2NavigationStartingEventArgs>;
using TNewWindowRequestedEventArgs = TEdgeEventArgs<ICoreWebView2NewWindowRequestedEventArgs>;
using TPermissionRequestedEventArgs = TEdgeEventArgs<ICoreWebView2PermissionRequestedEventArgs>;
using TScriptDialogOpeningEventArgs = TEdgeEventArgs<ICoreWebView2ScriptDialogOpeningEventArgs>;
using TWebResourceRequestedEventArgs = TEdgeEventArgs<ICoreWebView2WebResourceRequestedEventArgs>;
using TWebMessageReceivedEventArgs = TEdgeEventArgs<ICoreWebView2WebMessageReceivedEventArgs>;
using TDownloadStartingEventArgs = TEdgeEventArgs<ICoreWebView2DownloadStartingEventArgs>;

using TWebViewStatusEvent = std::function<void(TCustomEdgeBrowser* Sender, HRESULT AResult)>;
using TNavigationStartingEvent = std::function<void(TCustomEdgeBrowser* Sender, TNavigationStartingEventArgs* Args)>;
using TNavigationCompletedEvent =
    std::function<void(TCustomEdgeBrowser* Sender, bool IsSuccess, COREWEBVIEW2_WEB_ERROR_STATUS WebErrorStatus)>;
using TSourceChangedEvent = std::function<void(TCustomEdgeBrowser* Sender, bool IsNewDocument)>;
using TContentLoadingEvent = std::function<void(TCustomEdgeBrowser* Sender, bool IsErrorPage, UINT64 NavigationID)>;
using TWebViewNotifyEvent = std::function<void(TCustomEdgeBrowser* Sender)>;
using TDocumentTitleChangedEvent = std::function<void(TCustomEdgeBrowser* Sender, const String& ADocumentTitle)>;
using TZoomFactorChangedEvent = std::function<void(TCustomEdgeBrowser* Sender, double AZoomFactor)>;
using TContainsFullScreenElementChangedEvent =
    std::function<void(TCustomEdgeBrowser* Sender, bool ContainsFullScreenElement)>;
using TDevToolsProtocolEventReceivedEvent =
    std::function<void(TCustomEdgeBrowser* Sender, const String& CDPEventName, const String& AParameterObjectAsJson)>;
using TWebMessageReceivedEvent = std::function<void(TCustomEdgeBrowser* Sender, TWebMessageReceivedEventArgs* Args)>;
using TNewWindowRequestedEvent = std::function<void(TCustomEdgeBrowser* Sender, TNewWindowRequestedEventArgs* Args)>;
using TPermissionRequestedEvent = std::function<void(TCustomEdgeBrowser* Sender, TPermissionRequestedEventArgs* Args)>;
using TProcessFailedEvent =
    std::function<void(TCustomEdgeBrowser* Sender, COREWEBVIEW2_PROCESS_FAILED_KIND ProcessFailedKind)>;
using TScriptDialogOpeningEvent = std::function<void(TCustomEdgeBrowser* Sender, TScriptDialogOpeningEventArgs* Args)>;
using TWebResourceRequestedEvent =
    std::function<void(TCustomEdgeBrowser* Sender, TWebResourceRequestedEventArgs* Args)>;
using TDownloadStartingEvent = std::function<void(TCustomEdgeBrowser* Sender, TDownloadStartingEventArgs* Args)>;
using TExecuteScriptEvent =
    std::function<void(TCustomEdgeBrowser* Sender, HRESULT AResult, const String& AResultObjectAsJson)>;

// Where an exception that escaped a handler goes (the application's error
// box); set by the class library. Without one it is dropped.
void SetEdgeBrowserExceptionSink(std::function<void(std::exception_ptr)> sink);

class TCustomEdgeBrowser {
 public:
  TCustomEdgeBrowser();
  virtual ~TCustomEdgeBrowser();
  TCustomEdgeBrowser(const TCustomEdgeBrowser&) = delete;
  TCustomEdgeBrowser& operator=(const TCustomEdgeBrowser&) = delete;

  // Properties handed to the environment at creation.
  const String& UserDataFolder() const { return userDataFolder_; }
  void SetUserDataFolder(const String& v) { userDataFolder_ = v; }
  const String& BrowserExecutableFolder() const { return browserExecutableFolder_; }
  void SetBrowserExecutableFolder(const String& v) { browserExecutableFolder_ = v; }
  const String& AdditionalBrowserArguments() const { return additionalBrowserArguments_; }
  void SetAdditionalBrowserArguments(const String& v) { additionalBrowserArguments_ = v; }
  const String& TargetCompatibleBrowserVersion() const { return targetCompatibleBrowserVersion_; }
  void SetTargetCompatibleBrowserVersion(const String& v) { targetCompatibleBrowserVersion_ = v; }
  bool AllowSingleSignOnUsingOSPrimaryAccount() const { return allowSso_; }
  void SetAllowSingleSignOnUsingOSPrimaryAccount(bool v) { allowSso_ = v; }
  const String& Language() const { return language_; }
  void SetLanguage(const String& v) { language_ = v; }

  TBrowserControlState BrowserControlState() const { return state_; }
  bool WebViewCreated() const { return state_ == TBrowserControlState::Created; }
  // The current address; empty while it is about:blank (any case) or no web view exists.
  String LocationURL() const;
  String DocumentTitle() const;
  String BrowserVersionInfo() const;
  UINT BrowserProcessID() const;
  double ZoomFactor() const;
  void SetZoomFactor(double z);
  // Raise EEdgeError before the first web view, and whenever the settings
  // refuse the value.
  bool StatusBarEnabled() const;
  void SetStatusBarEnabled(bool v);
  // The share of each side of the host area the web view covers; kept
  // without a controller, back to 1.0 at each creation.
  double SizeRatio() const { return sizeRatio_; }
  void SetSizeRatio(double ratio);
  bool CanGoBack() const;
  bool CanGoForward() const;
  HRESULT LastErrorCode() const { return lastErrorCode_; }

  ICoreWebView2* DefaultInterface() const { return webView_.Get(); }
  ICoreWebView2Controller* ControllerInterface() const { return controller_.Get(); }
  ICoreWebView2Settings* SettingsInterface() const { return settings_.Get(); }
  ICoreWebView2Environment* EnvironmentInterface() const { return environment_.Get(); }

  // Operations. Those that act on the web view do nothing without one.
  bool CreateWebView();
  void CloseWebView();
  void ReinitializeWebView();
  bool Navigate(const String& uri);
  bool NavigateToString(const String& html);
  // False without a web view or when it lacks the second interface.
  bool NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* request);
  bool GoBack();
  bool GoForward();
  bool Refresh();
  bool Stop();
  // The result arrives through OnExecuteScript.
  bool ExecuteScript(const String& script);
  void AddWebResourceRequestedFilter(const String& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context);
  void RemoveWebResourceRequestedFilter(const String& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context);
  void SubscribeToCDPEvent(const String& eventName);
  bool MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason);
  // Creates (or empties) the file and captures the page into it; the outcome
  // arrives through OnCapturePreviewCompleted. Without a web view, or when
  // the file cannot be created, nothing is captured and no event follows.
  void CapturePreview(const String& AFileName, TPreviewFormat AFormat = TPreviewFormat::PNG);
  // Empty without an environment, or on one that has no print settings.
  ComPtr<ICoreWebView2PrintSettings> CreatePrintSettings();
  // The outcome arrives through OnPrintToPDFCompleted.
  bool PrintToPDF(const String& AFileName, ICoreWebView2PrintSettings* APrintSettings = nullptr);
  bool ShowPrintUI(TPrintUIDialogKind AKind);

  // Events; an unbound one is not raised.
  TWebViewStatusEvent OnCreateWebViewCompleted;
  TNavigationStartingEvent OnNavigationStarting;
  TNavigationCompletedEvent OnNavigationCompleted;
  TNavigationStartingEvent OnFrameNavigationStarting;
  TNavigationCompletedEvent OnFrameNavigationCompleted;
  TSourceChangedEvent OnSourceChanged;
  TWebViewNotifyEvent OnHistoryChanged;
  TWebViewStatusEvent OnCapturePreviewCompleted;
  TContainsFullScreenElementChangedEvent OnContainsFullScreenElementChanged;
  TContentLoadingEvent OnContentLoading;
  TDevToolsProtocolEventReceivedEvent OnDevToolsProtocolEventReceived;
  TDocumentTitleChangedEvent OnDocumentTitleChanged;
  TWebMessageReceivedEvent OnWebMessageReceived;
  TWebViewNotifyEvent OnWindowCloseRequested;
  TZoomFactorChangedEvent OnZoomFactorChanged;
  TNewWindowRequestedEvent OnNewWindowRequested;
  TPermissionRequestedEvent OnPermissionRequested;
  TProcessFailedEvent OnProcessFailed;
  TScriptDialogOpeningEvent OnScriptDialogOpening;
  TWebResourceRequestedEvent OnWebResourceRequested;
  // Raised only for a web view that offers downloads (ICoreWebView2_4).
  TDownloadStartingEvent OnDownloadStarting;
  TExecuteScriptEvent OnExecuteScript;
  TWebViewStatusEvent OnPrintToPDFCompleted;
  TWebViewStatusEvent OnPrintCompleted;

  // The hosting side (the class library's control) tells where to draw.
  void SetHostWindow(HWND parent);
  HWND HostWindow() const { return hostWindow_; }
  void SetHostBounds(const RECT& bounds);
  const RECT& HostBounds() const { return hostBounds_; }

 protected:
  // Runs a handler so that nothing it throws reaches the runtime.
  template <class F>
  void Guard(F&& f) {
    try {
      f();
    } catch (...) {
      HandleEventException(std::current_exception());
    }
  }
  static void HandleEventException(std::exception_ptr e);
  // Raises a bound event of the control with the values given, guarded.
  template <class Event, class... A>
  void Fire(const Event& event, const A&... values) {
    if (event) Guard([&] { event(this, values...); });
  }

 private:
  void EnvironmentCompleted(HRESULT hr, ICoreWebView2Environment* env, uint64_t generation);
  void ControllerCompleted(HRESULT hr, ICoreWebView2Controller* controller, uint64_t generation);
  void CreationFailed(HRESULT hr);
  void SubscribeEvents();
  // Registers raise(sender, args) for the runtime event E on source, kept
  // until UnsubscribeEvents; it does nothing once the control is gone.
  template <class E, class S, class F>
  void Subscribe(const ComPtr<S>& source, F raise);
  // Raises an event whose handler reads the runtime's arguments object.
  template <class Args, class I>
  void FireArgs(const std::function<void(TCustomEdgeBrowser*, Args*)>& event, I* args);
  void UnsubscribeEvents();
  // Closing keeps the environment and the settings of the closed web view
  // until a new creation replaces them; destruction releases everything.
  void ReleaseWebView(bool keepEnvironmentAndSettings = false);
  void ApplyBounds();

  String userDataFolder_;
  String browserExecutableFolder_;
  String additionalBrowserArguments_;
  String targetCompatibleBrowserVersion_;
  String language_;
  bool allowSso_ = true;

  TBrowserControlState state_ = TBrowserControlState::None;
  HRESULT lastErrorCode_ = S_OK;
  String pendingUri_;
  HWND hostWindow_ = 0;
  RECT hostBounds_;
  double sizeRatio_ = 1.0;
  // Completions of a creation that was abandoned are ignored.
  uint64_t generation_ = 0;

  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> webView_;
  ComPtr<ICoreWebView2Settings> settings_;
  struct Registration;
  std::vector<std::unique_ptr<Registration>> registrations_;
  // Callbacks that outlive the control see it gone through this.
  std::shared_ptr<int> life_;
};
