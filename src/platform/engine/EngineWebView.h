#pragma once
// The web view on one Qt WebEngine page. Its work is split by concern:
// EngineWebView.cpp (life, settings, plain properties), EngineNavigation.cpp,
// EngineRequests.cpp (new window, permission, dialogs, process, full screen),
// EngineWebResources.cpp, EngineScript.cpp, EngineCapture.cpp,
// EngineDevTools.cpp (DevTools window and protocol), EngineWebMessaging.cpp.
#include <QElapsedTimer>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/EnginePageClient.h"
#include "engine/EnginePopupWindow.h"
#include "engine/EngineProfileStore.h"
#include "webview/EventList.h"
#include "webview/WebView2.h"

class EngineDevToolsChannel;
class EngineEnvironment;
class EngineInputWatch;
class EnginePrintJobs;
class EnginePage;
class EngineRequestInterceptor;
class EngineSettings;
class EngineStatusLine;
class QWebEngineFullScreenRequest;
class QWebEngineLoadingInfo;
class QWebEngineNewWindowRequest;
class QWebEngineUrlRequestInfo;
class QWidget;

class EngineWebView : public RuntimeClass<ICoreWebView2_16>, public EnginePageClient {
 public:
  EngineWebView(EngineEnvironment* environment, QWidget* host);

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

  // ---- ICoreWebView2_6, _7, _16: EngineTaskManager.cpp, EnginePrint.cpp ----
  HRESULT OpenTaskManagerWindow() override;
  HRESULT PrintToPdf(LPCWSTR resultFilePath, ICoreWebView2PrintSettings* printSettings,
                     ICoreWebView2PrintToPdfCompletedHandler* handler) override;
  HRESULT ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND printDialogKind) override;

  // ---- for the controller ----
  QWebEngineView* View() const { return view_.data(); }
  EnginePage* Page() const { return page_; }
  bool Closed() const { return page_ == nullptr; }
  // Every call on a closed web view fails with HRESULT_INVALID_STATE.
  HRESULT Alive() const { return page_ ? S_OK : HRESULT_INVALID_STATE; }
  // The view, the page and everything the engine opened for it go; every
  // later call fails with HRESULT_INVALID_STATE.
  void Destroy();
  // A zoom change the user made (Ctrl+wheel); Qt itself reports none.
  std::function<void()> OnUserZoomChanged;

  // ---- EnginePageClient ----
  bool PageAcceptNavigation(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) override;
  EngineDialogAnswer PageScriptDialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, const QUrl& origin,
                                      const QString& message, const QString& defaultText) override;
  void PageConsoleMessage(const QString& message, const QString& sourceId) override;

  // The page's address as the runtime reports it.
  static QString SourceText(const QUrl& url, const QUrl& stringDocument);

 protected:
  ~EngineWebView() override;

 private:
  // A main-frame navigation from its start to its completion.
  struct Navigation {
    UINT64 id = 0;
    bool userInitiated = false;
    bool redirected = false;
    QUrl url;
    bool loading = false;         // Qt reported its load start
    bool contentLoading = false;  // ContentLoading raised
    bool committed = false;       // SourceChanged raised for it
    bool fromString = false;      // NavigateToString's document
  };
  struct FrameNavigation {
    UINT64 id = 0;
    QUrl url;
  };
  struct ResourceFilter {
    QString pattern;
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT context;
  };
  struct PendingCapture {
    COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT format;
    ComPtr<IStream> stream;
    ComPtr<ICoreWebView2CapturePreviewCompletedHandler> handler;
    bool grabbing = false;
  };

  void ConnectPage();
  void ApplySettings();

  // navigation
  UINT64 NextNavigationId() { return ++navigationCounter_; }
  void MarkHostNavigation();
  bool TakeHostNavigation();
  bool RecentUserGesture() const;
  bool RaiseStarting(const Navigation& nav);
  bool RaiseFrameStarting(const FrameNavigation& frame, bool userInitiated);
  void CompleteNavigation(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status);
  void CompleteFrame(UINT64 id, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status);
  void RaiseContentLoading(bool errorPage);
  void RaiseHistoryChanged();
  void RaiseHistoryIfChanged();
  void OnLoadingChanged(const QWebEngineLoadingInfo& info);
  void OnUrlChanged(const QUrl& url);
  void OnProbeMessage(const QString& kind, const QString& href);
  void CrashPageProcess();

  // requests
  void OnNewWindowRequested(QWebEngineNewWindowRequest& request);
  void OnFeaturePermissionRequested(const QUrl& origin, QWebEnginePage::Feature feature);
  void OnRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);
  void OnFullScreenRequested(QWebEngineFullScreenRequest request);

  // resources
  void OnInterceptRequest(QWebEngineUrlRequestInfo& info);
  bool MatchesFilter(const QString& url, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) const;

  // DevTools; the channel comes with the first use, never at start-up
  EngineDevToolsChannel* DevToolsChannel(bool withUi);

  // web messages; true when the console message was one
  bool OnWebMessageConsole(const QString& message);

  // capture
  void OnPainted(int ticket);
  void GrabInto(int ticket);

  ComPtr<EngineEnvironment> environment_;
  std::shared_ptr<EngineProfileStore::Handle> profile_;
  int teardownId_ = 0;
  // Context of every connection to the page: deleting it cuts them all.
  QObject* context_ = nullptr;
  QPointer<QWebEngineView> view_;
  EnginePage* page_ = nullptr;
  EngineRequestInterceptor* interceptor_ = nullptr;
  EngineInputWatch* inputWatch_ = nullptr;
  EngineStatusLine* statusLine_ = nullptr;
  ComPtr<EngineSettings> settings_;
  bool defaultDialogs_ = true;  // the setting as of the last navigation start
  QPointer<QWebEngineView> devTools_;
  std::unique_ptr<EngineDevToolsChannel> devToolsChannel_;
  QString webMessageNonce_;
  std::vector<QPointer<EnginePopupWindow>> popups_;
  // PDF prints and print dialogs under way; made on first use.
  std::unique_ptr<EnginePrintJobs> printJobs_;

  // navigation state
  UINT64 navigationCounter_ = 0;
  std::optional<Navigation> nav_;
  QUrl cancelledUrl_;  // its load start and abort are not a navigation
  qint64 hostNavigationDeadline_ = -1;
  bool pendingString_ = false;
  QUrl stringDocument_;
  // The page on show before the crash address was loaded.
  QUrl beforeCrash_;
  std::vector<FrameNavigation> frames_;
  bool lastCanGoBack_ = false;
  bool lastCanGoForward_ = false;
  bool fullScreen_ = false;
  QElapsedTimer clock_;

  std::vector<ResourceFilter> filters_;
  std::map<int, PendingCapture> captures_;
  int nextCapture_ = 0;

  WebViewEventLists events_;

};
